#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/texture2d.h"

namespace engine {

/// The PNG file of an 8-bit RGBA picture, fast for the ground's canvases: every row takes the
/// "up" filter, and the deflate matcher looks only where filtered canvas rows repeat themselves
/// (one byte back for runs, one pixel back, the row above and a pixel to either side of it), with
/// one step of lazy matching, skipping over what a match covers
/// instead of indexing every byte as a general-purpose deflate does. Runs of rows go to the row
/// pool; the bytes are the same whatever the thread count. Empty, with the reason in `error`,
/// when memory runs out.
std::vector<std::uint8_t> EncodePngRows(const Texture2D& image, std::string* error);

}  // namespace engine
