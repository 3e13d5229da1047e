#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/graphics/texture2d.h"

namespace engine {

/// How a PNG is compressed. The defaults favour speed: zlib's speed bounds the export of a big
/// canvas, and level 1 with one filter is several times faster than libpng's defaults for files
/// that are only somewhat larger.
struct PngSettings {
    int compressionLevel = 1;  ///< zlib level 0..9; -1 leaves libpng's default
    bool singleFilter = true;  ///< the "up" filter on every row; false lets libpng choose per row
    /// With the single filter and a level of 0..9: runs of rows compressed in parallel and joined
    /// into one stream (0 = one per thread of the row pool). 1 gives libpng's bytes exactly;
    /// more give the same pixels in a file a little larger. Negative leaves the whole stream to
    /// libpng (the reference the slices are held to).
    int slices = 0;
};

/// PNG files of 8-bit RGBA pictures, through libpng. Rows go top first, as Texture2D stores them.
/// Nothing here throws or aborts: failures come back as empty results.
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

    /// Writes bytes to a file, creating it or replacing its content. False when the file cannot
    /// be written (the reason goes to `error` when given); the caller reports it.
    static bool WriteFile(const std::string& path, std::span<const std::uint8_t> bytes,
                          std::string* error = nullptr);
};

}  // namespace engine
