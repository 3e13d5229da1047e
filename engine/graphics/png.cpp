#include "engine/graphics/png.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <png.h>

#include "engine/graphics/png_slices.h"
#include "engine/graphics/row_pool.h"
#include "engine/log/log.h"

namespace engine {
namespace {

struct EncodeState {
    std::vector<std::uint8_t>* out = nullptr;
    char message[200] = "";
};

void OnError(png_structp png, png_const_charp message) {
    auto* state = static_cast<EncodeState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<EncodeState*>(png_get_io_ptr(png));
    bool grown = true;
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

void OnFlush(png_structp) {}

/// The libpng calls, in a frame of their own: nothing here is changed between setjmp and a
/// jump back, and every C++ object lives in the caller.
bool EncodeInto(const Texture2D& image, const PngSettings& settings, png_bytep* rows, EncodeState* state) {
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
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, state, OnWrite, OnFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()), static_cast<png_uint_32>(image.Height()),
                 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (settings.compressionLevel >= 0) {
        png_set_compression_level(png, std::min(settings.compressionLevel, 9));
    }
    if (settings.singleFilter) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    }
    png_set_compression_buffer_size(png, 1 << 17);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> Png::Encode(const Texture2D& image, const PngSettings& settings) {
    if (settings.singleFilter && settings.compressionLevel >= 0 && settings.slices >= 0) {
        // Big canvases spend nearly all their export in zlib, which is one thread per stream.
        constexpr int kMinSliceRows = 32;
        const int slices = settings.slices > 0 ? settings.slices
                                               : std::min(RowPool::Shared().ThreadCount(),
                                                          std::max(1, image.Height() / kMinSliceRows));
        std::string reason;
        std::vector<std::uint8_t> bytes = EncodePngSlices(image, settings.compressionLevel, slices, &reason);
        if (bytes.empty()) {
            Log::Error("Png: cannot encode the picture: " + reason);
        }
        return bytes;
    }
    std::vector<std::uint8_t> out;
    EncodeState state;
    state.out = &out;
    try {
        std::vector<png_bytep> rows(static_cast<std::size_t>(image.Height()));
        // libpng only reads the rows; its interface is not const-correct.
        auto* base = reinterpret_cast<png_bytep>(const_cast<Color32*>(image.Pixels().data()));
        for (std::size_t y = 0; y < rows.size(); ++y) {
            rows[y] = base + y * static_cast<std::size_t>(image.Width()) * 4;
        }
        out.reserve(static_cast<std::size_t>(image.Width()) * image.Height() + 4096);
        if (EncodeInto(image, settings, rows.data(), &state)) {
            return out;
        }
    } catch (const std::bad_alloc&) {
        std::snprintf(state.message, sizeof state.message, "out of memory");
    }
    Log::Error(std::string("Png: cannot encode the picture: ") + state.message);
    return {};
}

std::shared_ptr<Texture2D> Png::Decode(std::span<const std::uint8_t> bytes) {
    png_image info;
    std::memset(&info, 0, sizeof info);
    info.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&info, bytes.data(), bytes.size())) {
        Log::Error(std::string("Png: not a readable PNG: ") + (bytes.empty() ? "no data" : info.message));
        return nullptr;
    }
    if (info.width > static_cast<png_uint_32>(Texture::kMaxSide) ||
        info.height > static_cast<png_uint_32>(Texture::kMaxSide)) {
        Log::Error("Png: picture of " + std::to_string(info.width) + "x" + std::to_string(info.height) +
                   " is too big");
        png_image_free(&info);
        return nullptr;
    }
    auto image = Texture2D::Create(static_cast<int>(info.width), static_cast<int>(info.height));
    if (!image) {
        png_image_free(&info);
        return nullptr;
    }
    info.format = PNG_FORMAT_RGBA;
    if (!png_image_finish_read(&info, nullptr, image->Pixels().data(),
                               static_cast<png_int_32>(info.width * 4), nullptr)) {
        Log::Error(std::string("Png: damaged PNG: ") + info.message);
        png_image_free(&info);
        return nullptr;
    }
    return image;
}

std::shared_ptr<Texture2D> Png::Load(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            Log::Error("Png: cannot open \"" + path + "\"");
            return nullptr;
        }
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception& e) {
        Log::Error("Png: cannot read \"" + path + "\": " + e.what());
        return nullptr;
    }
    return Decode(bytes);
}

bool Png::WriteFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) {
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
        errno = ENOENT;
        return fail("empty path");
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return fail("cannot open");
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int savedErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written) {
        errno = savedErrno;
        return fail("cannot write");
    }
    if (!closed) {
        return fail("cannot finish writing");
    }
    return true;
}

}  // namespace engine
