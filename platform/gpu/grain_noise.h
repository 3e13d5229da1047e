#pragma once

#include <vector>

namespace platform::gpu {

/// The soil's grain: a tiling RGBA8 picture of side × side texels holding smooth value noise, one
/// coarse octave in red and one fine octave in green; the same bytes at every call.
std::vector<unsigned char> MakeGrainNoise(int side);

}  // namespace platform::gpu
