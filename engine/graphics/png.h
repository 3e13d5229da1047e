#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/graphics/texture2d.h"

namespace engine {

/// How a PNG is compressed.
struct PngSettings {
    /// The game's own encoder (png_rows.h): the "up" filter and a deflate matcher that looks only
    /// where canvas rows repeat, several times faster than libpng's defaults on the ground's
    /// canvases for files about as large. False hands the picture to libpng with the settings below.
    bool canvasEncoder = true;
    int compressionLevel = -1;  ///< libpng: zlib level 0..9; -1 leaves libpng's default
    bool singleFilter = false;  ///< libpng: the "up" filter on every row; false lets it choose per row
};

/// What a PNG file's header says of its picture.
struct PngHeader {
    int width = 0;
    int height = 0;
    int bitDepth = 0;     ///< bits per sample
    bool colour = false;  ///< false for greyscale (with or without alpha)
    bool alpha = false;

    /// One 16-bit grey sample per pixel, nothing else.
    bool IsGrey16() const { return bitDepth == 16 && !colour && !alpha; }
};

/// A 16-bit greyscale picture (terrain heights): row-major samples, top row first.
struct Grey16Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> samples;
};

/// PNG files of 8-bit RGBA pictures and of 16-bit greyscale ones, through libpng. Rows go top first,
/// as Texture2D stores them. Nothing here throws or aborts: failures come back as empty results.
class Png {
public:
    /// The PNG file bytes (8 bits per channel, red, green, blue, alpha); empty, with an error
    /// logged, when encoding fails.
    static std::vector<std::uint8_t> Encode(const Texture2D& image, const PngSettings& settings = {});
    /// The picture in a PNG file of any colour type, as 8-bit RGBA; null, with an error logged,
    /// for data that is not a readable PNG or a picture bigger than Texture::kMaxSide.
    static std::shared_ptr<Texture2D> Decode(std::span<const std::uint8_t> bytes);
    /// Reads and decodes a file; null, with an error logged, on failure.
    static std::shared_ptr<Texture2D> Load(const std::string& path);

    /// Whether the bytes begin with the PNG signature.
    static bool HasSignature(std::span<const std::uint8_t> bytes);
    /// The header of a PNG file; empty, with libpng's reason in `error`, when it cannot be read.
    static std::optional<PngHeader> ReadHeader(std::span<const std::uint8_t> bytes, std::string& error);
    /// A 16-bit greyscale PNG of width × height samples (row-major, top row first), at zlib's best
    /// compression with libpng's own choice of filters: the same samples give the same bytes. Empty,
    /// with an error logged, when the samples do not fill the size or encoding fails.
    static std::vector<std::uint8_t> EncodeGrey16(int width, int height,
                                                  std::span<const std::uint16_t> samples);
    /// The samples of a 16-bit greyscale PNG (interlaced or not). Anything else, a side longer than
    /// `maxSide` or damaged data is refused: empty, the reason in `error`, nothing logged.
    static std::optional<Grey16Picture> DecodeGrey16(std::span<const std::uint8_t> bytes, std::string& error,
                                                     int maxSide = Texture::kMaxSide);

    /// Writes bytes to a file, creating it or replacing its content. False when the file cannot
    /// be written (the reason goes to `error` when given); the caller reports it.
    static bool WriteFile(const std::string& path, std::span<const std::uint8_t> bytes,
                          std::string* error = nullptr);
};

}  // namespace engine
