#include "content/heightmap.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include <png.h>

namespace content {
namespace {

constexpr std::size_t kMaxFileBytes = 64u << 20;

struct ReadState {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
    char message[200] = "";
};

void OnError(png_structp png, png_const_charp message) {
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    if (state->bytes.size() - state->offset < length) {
        png_error(png, "the data ends early");
    }
    std::memcpy(data, state->bytes.data() + state->offset, length);
    state->offset += length;
}

/// The libpng calls in a frame of their own: no C++ object lives here across the jump. Fills the
/// picture's size and kind first; rows only when `rows` is given.
bool ReadHeader(ReadState* state, png_uint_32* width, png_uint_32* height, int* bitDepth, int* colourType) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, OnError, OnWarning);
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
    int interlace = 0;
    png_get_IHDR(png, info, width, height, bitDepth, colourType, &interlace, nullptr, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool ReadRows(ReadState* state, png_bytep* rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, OnError, OnWarning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, state, OnRead);
    png_read_info(png, info);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

struct WriteState {
    std::vector<std::uint8_t>* out = nullptr;
};

void OnWriteError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    bool grown = true;
    try {
        state->out->insert(state->out->end(), data, data + length);
    } catch (...) {
        grown = false;
    }
    if (!grown) {
        png_error(png, "out of memory");
    }
}

void OnFlush(png_structp) {}

bool WriteRows(WriteState* state, png_uint_32 width, png_uint_32 height, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnWriteError, OnWarning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, state, OnWrite, OnFlush);
    png_set_IHDR(png, info, width, height, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::optional<Heightmap> DecodeHeightmap(std::span<const std::uint8_t> bytes, const std::string& fileName,
                                         std::string& error) {
    const std::string where = "heightmap '" + fileName + "': ";
    try {
        ReadState header;
        header.bytes = bytes;
        png_uint_32 width = 0;
        png_uint_32 height = 0;
        int bitDepth = 0;
        int colourType = 0;
        if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
            error = where + "is not a PNG picture";
            return std::nullopt;
        }
        if (!ReadHeader(&header, &width, &height, &bitDepth, &colourType)) {
            error = where + "cannot be decoded (" + header.message + ")";
            return std::nullopt;
        }
        if (colourType != PNG_COLOR_TYPE_GRAY || bitDepth != 16) {
            error = where + "must be a 16-bit greyscale picture (it has bit depth " +
                    std::to_string(bitDepth) +
                    (colourType == PNG_COLOR_TYPE_GRAY ? ", greyscale)" : ", colour)");
            return std::nullopt;
        }
        if (width > static_cast<png_uint_32>(Heightmap::kMaxSide) ||
            height > static_cast<png_uint_32>(Heightmap::kMaxSide) ||
            !Heightmap::SideAllowed(static_cast<int>(width)) ||
            !Heightmap::SideAllowed(static_cast<int>(height))) {
            error = where + "has " + std::to_string(width) + "x" + std::to_string(height) +
                    " samples; each side must be 2^n + 1 samples, " + std::to_string(Heightmap::kMinSide) +
                    " to " + std::to_string(Heightmap::kMaxSide);
            return std::nullopt;
        }
        std::vector<std::uint8_t> raw(static_cast<size_t>(width) * height * 2);
        std::vector<png_bytep> rows(height);
        for (png_uint_32 y = 0; y < height; ++y) {
            rows[y] = raw.data() + static_cast<size_t>(y) * width * 2;
        }
        ReadState body;
        body.bytes = bytes;
        if (!ReadRows(&body, rows.data())) {
            error = where + "cannot be decoded (" + body.message + ")";
            return std::nullopt;
        }
        Heightmap map;
        map.width = static_cast<int>(width);
        map.depth = static_cast<int>(height);
        map.samples.resize(static_cast<size_t>(width) * height);
        for (size_t i = 0; i < map.samples.size(); ++i) {
            // PNG keeps 16-bit samples most significant byte first.
            map.samples[i] = static_cast<std::uint16_t>((raw[2 * i] << 8) | raw[2 * i + 1]);
        }
        error.clear();
        return map;
    } catch (const std::exception& failure) {
        error = where + "cannot be decoded (" + failure.what() + ")";
    } catch (...) {
        error = where + "cannot be decoded";
    }
    return std::nullopt;
}

bool ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes, const std::string& what,
                   std::string& bytes, std::string& error) {
    try {
        std::error_code code;
        const std::filesystem::file_status status = std::filesystem::status(file, code);
        if (code || !std::filesystem::exists(status)) {
            error = what + ": does not exist (" + file.string() + ")";
            return false;
        }
        if (!std::filesystem::is_regular_file(status)) {
            error = what + ": is not a regular file (" + file.string() + ")";
            return false;
        }
        const std::uintmax_t size = std::filesystem::file_size(file, code);
        if (code || size > maxBytes) {
            error = what + ": is larger than " + std::to_string(maxBytes) + " bytes";
            return false;
        }
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            error = what + ": cannot be read (" + file.string() + ")";
            return false;
        }
        bytes.assign(static_cast<size_t>(size), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(size));
        if (in.gcount() != static_cast<std::streamsize>(size)) {
            error = what + ": cannot be read whole (" + file.string() + ")";
            return false;
        }
        return true;
    } catch (const std::exception& failure) {
        error = what + ": cannot be read (" + failure.what() + ")";
    } catch (...) {
        error = what + ": cannot be read";
    }
    return false;
}

std::optional<Heightmap> LoadHeightmap(const std::filesystem::path& file, std::string& error) {
    const std::string fileName = file.filename().string();
    std::string bytes;
    if (!ReadWholeFile(file, kMaxFileBytes, "heightmap '" + fileName + "'", bytes, error)) {
        return std::nullopt;
    }
    return DecodeHeightmap(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        fileName, error);
}

std::vector<std::uint8_t> EncodeHeightmap(const Heightmap& heightmap) {
    std::vector<std::uint8_t> out;
    if (heightmap.width < 1 || heightmap.depth < 1 ||
        heightmap.samples.size() != static_cast<size_t>(heightmap.width) * heightmap.depth) {
        return out;
    }
    std::vector<std::uint8_t> raw(heightmap.samples.size() * 2);
    for (size_t i = 0; i < heightmap.samples.size(); ++i) {
        raw[2 * i] = static_cast<std::uint8_t>(heightmap.samples[i] >> 8);
        raw[2 * i + 1] = static_cast<std::uint8_t>(heightmap.samples[i] & 0xff);
    }
    std::vector<png_bytep> rows(static_cast<size_t>(heightmap.depth));
    for (size_t y = 0; y < rows.size(); ++y) {
        rows[y] = raw.data() + y * static_cast<size_t>(heightmap.width) * 2;
    }
    WriteState state;
    state.out = &out;
    if (!WriteRows(&state, static_cast<png_uint_32>(heightmap.width),
                   static_cast<png_uint_32>(heightmap.depth), rows.data())) {
        out.clear();
    }
    return out;
}

}  // namespace content
