#include "engine/graphics/png_slices.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include <zlib.h>

#include "engine/graphics/row_pool.h"

namespace engine {
namespace {

// What libpng writes for these settings, so that one slice gives its bytes exactly: the
// "filtered" strategy it picks once a filter is set, its window (see WindowBits), and IDAT
// chunks of its compression buffer's size (the size Png::Encode gives it).
constexpr int kMemLevel = 8;
constexpr std::size_t kIdatBytes = 1 << 17;

/// The window libpng asks zlib for: the full 32 KiB, narrowed for small pictures to the
/// smallest power of two that still holds all the filtered rows (never below zlib's 512 bytes).
int WindowBits(std::size_t filteredBytes) {
    int bits = 15;
    if (filteredBytes <= 16384) {
        std::size_t half = std::size_t{1} << (bits - 1);
        while (filteredBytes + 262 <= half) {
            half >>= 1;
            --bits;
        }
    }
    return std::max(bits, 9);
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                               static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    out.insert(out.end(), b, b + 4);
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data,
              std::size_t size) {
    PutU32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<std::uint32_t>(crc));
}

/// The zlib stream header for a level, as deflateInit2 writes it.
void PutZlibHeader(std::vector<std::uint8_t>& out, int level, int windowBits) {
    const unsigned cmf = 0x08 | static_cast<unsigned>((windowBits - 8) << 4);
    const unsigned levelFlags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned flg = levelFlags << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    out.push_back(static_cast<std::uint8_t>(cmf));
    out.push_back(static_cast<std::uint8_t>(flg));
}

/// One run of rows: filtered, deflated raw, its checksum.
struct Slice {
    int begin = 0;
    int end = 0;
    std::vector<std::uint8_t> deflated;
    uLong adler = 1;
    std::size_t rawBytes = 0;
    bool ok = false;
};

void CompressSlice(const Texture2D& image, int level, int windowBits, bool last, Slice& slice) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.Width()) * 4;
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(image.Pixels().data());
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (deflateInit2(&z, level, Z_DEFLATED, -windowBits, kMemLevel, Z_FILTERED) != Z_OK) {
        return;
    }
    try {
        std::vector<std::uint8_t> line(rowBytes + 1);
        slice.rawBytes = static_cast<std::size_t>(slice.end - slice.begin) * (rowBytes + 1);
        slice.deflated.resize(deflateBound(&z, static_cast<uLong>(slice.rawBytes)) + 16);
        z.next_out = slice.deflated.data();
        z.avail_out = static_cast<uInt>(slice.deflated.size());
        int status = Z_OK;
        for (int y = slice.begin; y < slice.end && status == Z_OK; ++y) {
            const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * rowBytes;
            line[0] = 2;  // up
            if (y == 0) {
                std::memcpy(line.data() + 1, row, rowBytes);
            } else {
                const std::uint8_t* above = row - rowBytes;
                for (std::size_t i = 0; i < rowBytes; ++i) {
                    line[i + 1] = static_cast<std::uint8_t>(row[i] - above[i]);
                }
            }
            slice.adler = adler32(slice.adler, line.data(), static_cast<uInt>(line.size()));
            z.next_in = line.data();
            z.avail_in = static_cast<uInt>(line.size());
            const bool final = y + 1 == slice.end;
            const int flush = !final ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
            status = deflate(&z, flush);
            // The output has room for everything (deflateBound), so each call takes all its
            // input and the finishing one ends the stream.
            const bool done = flush == Z_FINISH ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0;
            status = !done ? Z_BUF_ERROR : final ? Z_STREAM_END : Z_OK;
        }
        slice.ok = status == Z_STREAM_END;
        slice.deflated.resize(slice.deflated.size() - z.avail_out);
    } catch (const std::bad_alloc&) {
        slice.ok = false;
    }
    deflateEnd(&z);
}

}  // namespace

std::vector<std::uint8_t> EncodePngSlices(const Texture2D& image, int compressionLevel, int slices,
                                          std::string* error) {
    const int width = image.Width();
    const int height = image.Height();
    const int level = std::clamp(compressionLevel, 0, 9);
    const int count = std::clamp(slices, 1, std::max(1, height));
    const int windowBits =
        WindowBits((static_cast<std::size_t>(width) * 4 + 1) * static_cast<std::size_t>(height));
    std::vector<std::uint8_t> out;
    try {
        std::vector<Slice> parts(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            parts[static_cast<std::size_t>(i)].begin =
                static_cast<int>(static_cast<long long>(height) * i / count);
            parts[static_cast<std::size_t>(i)].end =
                static_cast<int>(static_cast<long long>(height) * (i + 1) / count);
        }
        // A slice's work counts as one "row" of its pixels, so every slice of a big picture
        // is worth a thread and a small picture stays on the caller.
        RowPool::Shared().For(0, count, std::max(1, width * (height / count)), [&](int b, int e) {
            for (int i = b; i < e; ++i) {
                CompressSlice(image, level, windowBits, i + 1 == count, parts[static_cast<std::size_t>(i)]);
            }
        });
        std::vector<std::uint8_t> stream;
        std::size_t total = 2 + 4;
        for (const Slice& s : parts) {
            if (!s.ok) {
                if (error != nullptr) {
                    *error = "zlib could not compress the rows";
                }
                return {};
            }
            total += s.deflated.size();
        }
        stream.reserve(total);
        PutZlibHeader(stream, level, windowBits);
        uLong adler = 1;
        for (const Slice& s : parts) {
            stream.insert(stream.end(), s.deflated.begin(), s.deflated.end());
            adler = adler32_combine(adler, s.adler, static_cast<z_off_t>(s.rawBytes));
        }
        PutU32(stream, static_cast<std::uint32_t>(adler));

        static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        out.reserve(stream.size() + stream.size() / kIdatBytes * 12 + 64);
        out.insert(out.end(), kSignature, kSignature + 8);
        std::vector<std::uint8_t> header;
        PutU32(header, static_cast<std::uint32_t>(width));
        PutU32(header, static_cast<std::uint32_t>(height));
        const std::uint8_t rest[5] = {8, 6, 0, 0,
                                      0};  // 8 bits, RGBA, deflate, adaptive filters, no interlace
        header.insert(header.end(), rest, rest + 5);
        PutChunk(out, "IHDR", header.data(), header.size());
        for (std::size_t at = 0; at < stream.size(); at += kIdatBytes) {
            PutChunk(out, "IDAT", stream.data() + at, std::min(kIdatBytes, stream.size() - at));
        }
        PutChunk(out, "IEND", nullptr, 0);
    } catch (const std::bad_alloc&) {
        if (error != nullptr) {
            *error = "out of memory";
        }
        return {};
    }
    return out;
}

}  // namespace engine
