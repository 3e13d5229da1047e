#pragma once

namespace game {

/// Direction of a track layer's object ray, in world axes (not the emitter's own): an emitter turned
/// upside down still casts Down toward world down. Stored as a plain int; other values give no
/// direction, so such a ray hits nothing.
enum class frw_RayDirectionE : int {
    Down = 0,
    Up = 1,
    Right = 2,
    Left = 3,
    Forward = 4,
    Backward = 5,
};

}  // namespace game
