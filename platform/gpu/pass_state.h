#pragma once

namespace platform::gpu {

/// The fixed-function state a pass draws with, set whole by Apply so no pass depends on what the
/// one before it left behind. Faces are never culled; the depth test, where on, passes nearer or
/// equal depths.
struct PassState {
    bool depthTest = true;
    bool depthWrite = true;
    bool blend = false;  ///< source alpha over what is drawn already
    /// Depth offset of the drawn polygons (factor, units), off when both are zero.
    float offsetFactor = 0.0f;
    float offsetUnits = 0.0f;

    /// Sets this state on the current context.
    void Apply() const;
};

}  // namespace platform::gpu
