#include "engine/graphics/png_rows.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include <zlib.h>

#include "engine/graphics/deflate_block_writer.h"
#include "engine/graphics/row_pool.h"

namespace engine {
namespace {

static_assert(std::endian::native == std::endian::little, "the match length reads words little-endian");

// Shorter matches cost more bits than the literals they replace where the literals are mostly
// zeros, as in filtered canvases.
constexpr int kMinMatch = 5;
// Input of one run of rows: big enough that its block headers cost nothing, small enough that a
// canvas keeps every thread busy.
constexpr std::size_t kRunBytes = std::size_t{1} << 20;
constexpr std::size_t kIdatBytes = std::size_t{1} << 17;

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
    if (size > 0) {
        out.insert(out.end(), data, data + size);
    }
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<std::uint32_t>(crc));
}

/// How many bytes from `a` on equal those from `b` on, up to `limit`.
std::size_t MatchLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
    std::size_t n = 0;
    while (n + 8 <= limit) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) {
            return n + static_cast<std::size_t>(std::countr_zero(x ^ y) / 8);
        }
        n += 8;
    }
    while (n < limit && a[n] == b[n]) {
        ++n;
    }
    return n;
}

/// One run of rows: filtered (with the row above it, which its matches may reach into), its
/// checksum, its deflate blocks.
struct Run {
    int begin = 0;
    int end = 0;
    uLong adler = 1;
    std::size_t rawBytes = 0;
    DeflateBlockWriter blocks;
    bool ok = false;
};

void FilterRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t rowBytes, std::uint8_t* out) {
    out[0] = 2;  // up
    if (above == nullptr) {
        std::memcpy(out + 1, row, rowBytes);
        return;
    }
    for (std::size_t i = 0; i < rowBytes; ++i) {
        out[i + 1] = static_cast<std::uint8_t>(row[i] - above[i]);
    }
}

void EncodeRun(const Texture2D& image, Run& run) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.Width()) * 4;
    const std::size_t stride = rowBytes + 1;
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(image.Pixels().data());
    auto rowAt = [&](int y) { return pixels + static_cast<std::size_t>(y) * rowBytes; };
    try {
        const int first = std::max(0, run.begin - 1);
        std::vector<std::uint8_t> filtered(static_cast<std::size_t>(run.end - first) * stride);
        for (int y = first; y < run.end; ++y) {
            FilterRow(rowAt(y), y > 0 ? rowAt(y - 1) : nullptr, rowBytes,
                      filtered.data() + static_cast<std::size_t>(y - first) * stride);
        }
        const std::size_t start = static_cast<std::size_t>(run.begin - first) * stride;
        const std::uint8_t* data = filtered.data();
        const std::size_t size = filtered.size();
        run.rawBytes = size - start;
        run.adler = adler32(1L, data + start, static_cast<uInt>(run.rawBytes));
        // Where filtered canvas rows repeat: runs of one value, a pixel again, the row above again
        // (straight, or a pixel to either side where a track runs at a slant).
        const int row = static_cast<int>(stride);
        const int distances[5] = {1, 4, row - 4, row, row + 4};
        auto longest = [&](std::size_t p, int& distance) {
            const std::size_t limit = std::min<std::size_t>(DeflateBlockWriter::kMaxMatch, size - p);
            std::size_t best = 0;
            for (const int d : distances) {
                if (d > DeflateBlockWriter::kMaxDistance || p < static_cast<std::size_t>(d)) {
                    continue;
                }
                const std::size_t length = MatchLength(data + p, data + p - d, limit);
                if (length > best) {
                    best = length;
                    distance = d;
                }
            }
            return best;
        };
        for (std::size_t p = start; p < size;) {
            int distance = 0;
            const std::size_t length = longest(p, distance);
            if (length < static_cast<std::size_t>(kMinMatch)) {
                run.blocks.Literal(data[p]);
                ++p;
                continue;
            }
            // One step of lazy matching: a literal here pays when the next byte starts a longer match.
            int nextDistance = 0;
            if (length < DeflateBlockWriter::kMaxMatch && p + 1 < size &&
                longest(p + 1, nextDistance) > length + 1) {
                run.blocks.Literal(data[p]);
                ++p;
                continue;
            }
            run.blocks.Match(static_cast<int>(length), distance);
            p += length;
        }
        run.blocks.FlushBlock();
        run.ok = true;
    } catch (const std::bad_alloc&) {
        run.ok = false;
    }
}

}  // namespace

std::vector<std::uint8_t> EncodePngRows(const Texture2D& image, std::string* error) {
    const int width = image.Width();
    const int height = image.Height();
    const std::size_t stride = static_cast<std::size_t>(width) * 4 + 1;
    const int rowsPerRun =
        static_cast<int>(std::clamp<std::size_t>(kRunBytes / stride, 1, static_cast<std::size_t>(height)));
    const int count = (height + rowsPerRun - 1) / rowsPerRun;
    std::vector<std::uint8_t> out;
    try {
        std::vector<Run> runs(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            runs[static_cast<std::size_t>(i)].begin = i * rowsPerRun;
            runs[static_cast<std::size_t>(i)].end = std::min(height, (i + 1) * rowsPerRun);
        }
        // A run's work counts as one "row" of its pixels, so every run of a big picture is worth
        // a thread and a small picture stays on the caller.
        RowPool::Shared().For(0, count, std::max(1, width * rowsPerRun), [&](int b, int e) {
            for (int i = b; i < e; ++i) {
                EncodeRun(image, runs[static_cast<std::size_t>(i)]);
            }
        });
        DeflateBlockWriter stream;
        uLong adler = 1;
        for (const Run& r : runs) {
            if (!r.ok) {
                if (error != nullptr) {
                    *error = "out of memory";
                }
                return {};
            }
            stream.Append(r.blocks);
            adler = adler32_combine(adler, r.adler, static_cast<z_off_t>(r.rawBytes));
        }
        stream.FinishStream();
        std::vector<std::uint8_t> zlib;
        zlib.reserve(stream.Bytes().size() + 6);
        zlib.push_back(0x78);  // deflate with a 32 KiB window
        zlib.push_back(0x01);  // the fastest compression level; the header's check bits
        zlib.insert(zlib.end(), stream.Bytes().begin(), stream.Bytes().end());
        PutU32(zlib, static_cast<std::uint32_t>(adler));

        static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        out.reserve(zlib.size() + zlib.size() / kIdatBytes * 12 + 64);
        out.insert(out.end(), kSignature, kSignature + 8);
        std::vector<std::uint8_t> header;
        PutU32(header, static_cast<std::uint32_t>(width));
        PutU32(header, static_cast<std::uint32_t>(height));
        const std::uint8_t rest[5] = {8, 6, 0, 0,
                                      0};  // 8 bits, RGBA, deflate, adaptive filters, no interlace
        header.insert(header.end(), rest, rest + 5);
        PutChunk(out, "IHDR", header.data(), header.size());
        for (std::size_t at = 0; at < zlib.size(); at += kIdatBytes) {
            PutChunk(out, "IDAT", zlib.data() + at, std::min(kIdatBytes, zlib.size() - at));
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
