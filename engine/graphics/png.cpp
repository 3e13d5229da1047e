/*
 * Turns pictures into PNG bytes and back, and moves such bytes to and from disk. Encoding goes to
 * EncodePngRows or through EncodeRows and EncodeInto; headers and 16-bit pictures are read by
 * ReadPicture, and Decode uses libpng's simplified png_image calls. In EncodeInto and ReadPicture
 * a libpng error stores its message in a state struct and jumps back to the setjmp there, so
 * vectors and strings stay in their callers. Failures come back as empty results, with the reason
 * logged or handed to the caller.
 */
#include "engine/graphics/png.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <png.h>

#include "engine/data/file_bytes.h"
#include "engine/graphics/png_rows.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// Handed to libpng both as its error pointer and as its write pointer, so OnError and OnWrite see
// the same object. The output vector belongs to the caller.
struct EncodeState {
    std::vector<std::uint8_t>* out = nullptr;
    char message[200] = "";
};

void OnError(png_structp png, png_const_charp message) {
    auto* state = static_cast<EncodeState*>(png_get_error_ptr(png));
    // The text is copied before the jump and cut to 199 characters if longer.
    std::snprintf(state->message, sizeof state->message, "%s", message);
    // libpng requires that an error handler does not return; this lands in the setjmp of
    // EncodeInto.
    png_longjmp(png, 1);
}

// Passing an empty handler keeps libpng from printing warnings to stderr, which it does by
// default.
void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<EncodeState*>(png_get_io_ptr(png));
    bool grown = true;
    // An exception must not travel through libpng's C frames, so a failed insert becomes a flag
    // first.
    try {
        state->out->insert(state->out->end(), data, data + length);
    } catch (...) {
        grown = false;
    }
    // Leave the handler before jumping out: no C++ frame may be skipped with live objects.
    if (!grown) {
        png_error(png, "out of memory for the encoded data");
    }
}

// There is nothing to flush in a vector, but the function is needed: given null, libpng would use
// its default, which treats the write pointer as a FILE.
void OnFlush(png_structp) {}

/// How a picture is written: its header and zlib's and libpng's settings.
struct WriteFormat {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int compressionLevel = -1;  ///< -1 leaves libpng's default
    bool upFilter = false;      ///< false lets libpng choose per row
};

/// The libpng calls, in a frame of their own: nothing here is changed between setjmp and a
/// jump back, and every C++ object lives in the caller.
bool EncodeInto(const WriteFormat& format, png_bytep* rows, EncodeState* state) {
    // A failure in here comes back as null rather than through the setjmp below, which is not set
    // yet.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state, OnError, OnWarning);
    if (png == nullptr) {
        std::snprintf(state->message, sizeof state->message, "cannot start the encoder");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(state->message, sizeof state->message, "cannot start the encoder");
        return false;
    }
    // The first pass gives 0 and goes on. An error in a later call returns here with 1, the
    // message already in `state`, so calls that may raise one belong below this line.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, state, OnWrite, OnFlush);
    png_set_IHDR(png, info, format.width, format.height, format.bitDepth, format.colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (format.compressionLevel >= 0) {
        // Levels above zlib's highest are cut, so 12 becomes 9.
        png_set_compression_level(png, std::min(format.compressionLevel, 9));
    }
    if (format.upFilter) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    }
    // The header, level and filter must be set before this, as writing starts here.
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

/// Encodes rows of `rowBytes` each from `pixels`; empty, with the reason logged, on failure.
std::vector<std::uint8_t> EncodeRows(const WriteFormat& format, const std::uint8_t* pixels,
                                     std::size_t rowBytes) {
    std::vector<std::uint8_t> out;
    EncodeState state;
    state.out = &out;
    try {
        std::vector<png_bytep> rows(format.height);
        // libpng only reads the rows; its interface is not const-correct.
        auto* base = const_cast<png_bytep>(pixels);
        for (std::size_t y = 0; y < rows.size(); ++y) {
            // Nothing checks the size: `pixels` must hold rowBytes * height bytes.
            rows[y] = base + y * rowBytes;
        }
        // A first guess of a quarter of the raw size, to save regrowing. For 1024x1024 RGBA that
        // is 4194304 / 4 + 4096 = 1052672 bytes; OnWrite still grows the vector past it when
        // needed.
        out.reserve(rowBytes * format.height / 4 + 4096);
        if (EncodeInto(format, rows.data(), &state)) {
            return out;
        }
    } catch (const std::bad_alloc&) {
        std::snprintf(state.message, sizeof state.message, "out of memory");
    }
    // Reached on either kind of failure; what was encoded so far is dropped with `out`.
    Log::Error(std::string("Png: cannot encode the picture: ") + state.message);
    return {};
}

// Only views the file's bytes, which must outlive the read. `offset` never passes the end, because
// OnRead checks before it advances.
struct ReadState {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
    char message[200] = "";
};

void OnReadError(png_structp png, png_const_charp message) {
    // The cast must match the struct given to png_create_read_struct, so OnError cannot serve
    // here.
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void OnRead(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    // Comparing with what is left avoids a sum that could overflow. With 100 bytes, offset 96 and
    // a request for 8, only 4 remain and the read fails; png_error does not return, so the copy is
    // not reached.
    if (state->bytes.size() - state->offset < length) {
        png_error(png, "the data ends early");
    }
    std::memcpy(data, state->bytes.data() + state->offset, length);
    state->offset += length;
}

/// Reads the header, and the rows (as they are stored, interlacing undone) when `rows` is given.
/// The libpng calls in a frame of their own: no C++ object lives here across the jump.
bool ReadPicture(ReadState* state, PngHeader* header, png_bytep* rows) {
    // Reading starts at state->offset, so each call needs a fresh state to begin at the signature.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, OnReadError, OnWarning);
    if (png == nullptr) {
        std::snprintf(state->message, sizeof state->message, "cannot start the decoder");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(state->message, sizeof state->message, "cannot start the decoder");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, state, OnRead);
    png_read_info(png, info);
    if (header != nullptr) {
        png_uint_32 width = 0;
        png_uint_32 height = 0;
        int bitDepth = 0;
        int colourType = 0;
        png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
        // libpng refuses sides beyond 2^31 - 1, so they fit.
        header->width = static_cast<int>(width);
        header->height = static_cast<int>(height);
        header->bitDepth = bitDepth;
        // A palette picture counts as colour, because its colour type carries that bit.
        header->colour = (colourType & PNG_COLOR_MASK_COLOR) != 0;
        header->alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
    }
    if (rows != nullptr) {
        // Must come before png_read_update_info; png_read_image then runs all passes of an
        // interlaced picture. No conversion is asked for, so each row buffer must hold a full row
        // as stored.
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        png_read_image(png, rows);
        // Reads on to the end chunk, so damage after the pixels can still fail the picture.
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

std::vector<std::uint8_t> Png::Encode(const Texture2D& image, const PngSettings& settings) {
    // On this path the compression level and filter settings are not used.
    if (settings.canvasEncoder) {
        std::string reason;
        std::vector<std::uint8_t> bytes = EncodePngRows(image, &reason);
        // Even the smallest PNG has a signature, so no bytes can only mean failure.
        if (bytes.empty()) {
            Log::Error("Png: cannot encode the picture: " + reason);
        }
        return bytes;
    }
    // The defaults already say 8 bits and RGBA, which matches the four bytes per pixel passed
    // below.
    WriteFormat format;
    format.width = static_cast<png_uint_32>(image.Width());
    format.height = static_cast<png_uint_32>(image.Height());
    format.compressionLevel = settings.compressionLevel;
    format.upFilter = settings.singleFilter;
    return EncodeRows(format, reinterpret_cast<const std::uint8_t*>(image.Pixels().data()),
                      static_cast<std::size_t>(image.Width()) * 4);
}

bool Png::HasSignature(std::span<const std::uint8_t> bytes) {
    // The size is tested first because png_sig_cmp reads eight bytes.
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

std::optional<PngHeader> Png::ReadHeader(std::span<const std::uint8_t> bytes, std::string& error) {
    ReadState state;
    state.bytes = bytes;
    PngHeader header;
    // Without rows the read stops before the pixel data, so damage there goes unnoticed here.
    if (!ReadPicture(&state, &header, nullptr)) {
        error = state.message;
        return std::nullopt;
    }
    return header;
}

std::vector<std::uint8_t> Png::EncodeGrey16(int width, int height, std::span<const std::uint16_t> samples) {
    // The sides are tested first, since a negative one would turn into a huge number in the casts.
    if (width < 1 || height < 1 ||
        samples.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        Log::Error("Png: cannot encode the picture: " + std::to_string(samples.size()) + " samples for " +
                   std::to_string(width) + "x" + std::to_string(height));
        return {};
    }
    std::vector<std::uint8_t> raw;
    try {
        raw.resize(samples.size() * 2);
    } catch (const std::bad_alloc&) {
        Log::Error("Png: cannot encode the picture: out of memory");
        return {};
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // PNG keeps 16-bit samples most significant byte first.
        raw[2 * i] = static_cast<std::uint8_t>(samples[i] >> 8);
        // Sample 0x1234 is stored as 0x12, 0x34.
        raw[2 * i + 1] = static_cast<std::uint8_t>(samples[i] & 0xff);
    }
    WriteFormat format;
    format.width = static_cast<png_uint_32>(width);
    format.height = static_cast<png_uint_32>(height);
    format.bitDepth = 16;
    format.colourType = PNG_COLOR_TYPE_GRAY;
    format.compressionLevel = 9;
    // EncodeRows keeps pointers into `raw` only until it returns.
    return EncodeRows(format, raw.data(), static_cast<std::size_t>(width) * 2);
}

std::optional<Grey16Picture> Png::DecodeGrey16(std::span<const std::uint8_t> bytes, std::string& error,
                                               int maxSide) {
    // The vectors below can throw when memory runs out; the handlers turn that into `error`.
    try {
        if (!HasSignature(bytes)) {
            error = "not a PNG picture";
            return std::nullopt;
        }
        std::optional<PngHeader> header = ReadHeader(bytes, error);
        if (!header) {
            return std::nullopt;
        }
        if (!header->IsGrey16()) {
            error = "not a 16-bit greyscale picture";
            return std::nullopt;
        }
        // The sides are only the file's claim, so they are limited before memory is reserved for
        // them.
        if (header->width > maxSide || header->height > maxSide) {
            error = "picture of " + std::to_string(header->width) + "x" + std::to_string(header->height) +
                    " is too big";
            return std::nullopt;
        }
        // Two bytes per pixel holds only because IsGrey16 has passed; ReadPicture writes this much
        // into every row.
        const std::size_t rowBytes = static_cast<std::size_t>(header->width) * 2;
        std::vector<std::uint8_t> raw(rowBytes * static_cast<std::size_t>(header->height));
        std::vector<png_bytep> rows(static_cast<std::size_t>(header->height));
        for (std::size_t y = 0; y < rows.size(); ++y) {
            rows[y] = raw.data() + y * rowBytes;
        }
        // ReadHeader used up a state of its own, so this read begins again at the first byte.
        ReadState state;
        state.bytes = bytes;
        if (!ReadPicture(&state, nullptr, rows.data())) {
            error = state.message;
            return std::nullopt;
        }
        Grey16Picture picture;
        picture.width = header->width;
        picture.height = header->height;
        picture.samples.resize(raw.size() / 2);
        for (std::size_t i = 0; i < picture.samples.size(); ++i) {
            // The bytes 0x12, 0x34 give 0x1234. The shift is done in int, so no bits are lost.
            picture.samples[i] = static_cast<std::uint16_t>((raw[2 * i] << 8) | raw[2 * i + 1]);
        }
        return picture;
    } catch (const std::exception& failure) {
        error = failure.what();
    } catch (...) {
        error = "cannot decode";
    }
    return std::nullopt;
}

std::shared_ptr<Texture2D> Png::Decode(std::span<const std::uint8_t> bytes) {
    png_image info;
    // libpng expects the struct zeroed, with only the version set, before the first call.
    std::memset(&info, 0, sizeof info);
    info.version = PNG_IMAGE_VERSION;
    // The empty test comes first and supplies its own text, as info.message is still blank then.
    if (bytes.empty() || !png_image_begin_read_from_memory(&info, bytes.data(), bytes.size())) {
        Log::Error(std::string("Png: not a readable PNG: ") + (bytes.empty() ? "no data" : info.message));
        return nullptr;
    }
    if (info.width > static_cast<png_uint_32>(Texture::kMaxSide) ||
        info.height > static_cast<png_uint_32>(Texture::kMaxSide)) {
        Log::Error("Png: picture of " + std::to_string(info.width) + "x" + std::to_string(info.height) +
                   " is too big");
        // After a successful begin, libpng holds reading state, so every early return has to free
        // it.
        png_image_free(&info);
        return nullptr;
    }
    auto image = Texture2D::Create(static_cast<int>(info.width), static_cast<int>(info.height));
    if (!image) {
        png_image_free(&info);
        return nullptr;
    }
    // Replaces the file's own format, which the begin call filled in, so libpng converts any
    // colour type to 8-bit RGBA.
    info.format = PNG_FORMAT_RGBA;
    // The positive stride puts the top row first. The size limit above keeps width * 4 within its
    // type.
    if (!png_image_finish_read(&info, nullptr, image->Pixels().data(),
                               static_cast<png_int_32>(info.width * 4), nullptr)) {
        Log::Error(std::string("Png: damaged PNG: ") + info.message);
        png_image_free(&info);
        return nullptr;
    }
    return image;
}

std::shared_ptr<Texture2D> Png::Load(const std::string& path) {
    // A picture of the largest size Decode takes is far below this.
    constexpr std::uintmax_t kMaxPngBytes = 256u << 20;
    std::string bytes;
    std::string error;
    if (!ReadRegularFile(path, kMaxPngBytes, bytes, error)) {
        Log::Error("Png: cannot open \"" + path + "\": " + error);
        return nullptr;
    }
    return Decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool Png::WriteFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) {
    // Reads errno, so it must hold the failing step's value at the call. If building the text
    // throws, the result is still false.
    auto fail = [&](const char* what) {
        if (error != nullptr) {
            try {
                *error = std::string(what) + ": " + std::strerror(errno);
            } catch (...) {
            }
        }
        return false;
    };
    if (path.empty()) {
        // No system call has failed here, so errno is given a fitting value for the message.
        errno = ENOENT;
        return fail("empty path");
    }
    // This mode empties an existing file at once, before any byte is written.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return fail("cannot open");
    }
    // An empty span writes 0 of 0 bytes and counts as success, leaving an empty file.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Saved because fclose may change errno; the file is closed even after a failed write.
    const int savedErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written) {
        errno = savedErrno;
        return fail("cannot write");
    }
    // Buffered bytes may reach the disk only in fclose, so a full disk can first show here.
    if (!closed) {
        return fail("cannot finish writing");
    }
    return true;
}

}  // namespace engine
