#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/texture2d.h"

namespace engine {

/// The PNG file of an 8-bit RGBA picture with the "up" filter on every row, its rows compressed
/// in `slices` parallel runs of zlib that are joined into one valid stream: every run but the
/// last ends on a sync flush (byte-aligned, not final), the checksums are combined. One slice
/// gives the bytes libpng gives for the same level and filter. Empty, with the reason in
/// `error`, when zlib fails or memory runs out.
std::vector<std::uint8_t> EncodePngSlices(const Texture2D& image, int compressionLevel, int slices,
                                          std::string* error);

}  // namespace engine
