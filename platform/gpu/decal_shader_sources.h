#pragma once

#include <string_view>

namespace platform::gpu::shader_sources {

/// "Furrow/Ground Decal": a canvas lying on the ground (a fine print tile), drawn over the ground
/// beneath it with the canvas's coverage as alpha, darkened and wetted like the ground and lit
/// with the slope of the pressed canvas, so a tyre's lugs read as relief. Its vertex shader is the
/// ground's (kGroundVertex) with the displacement off.
extern const std::string_view kGroundDecalFragment;

}  // namespace platform::gpu::shader_sources
