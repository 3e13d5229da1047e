#pragma once

#include <glm/glm.hpp>

namespace game {

/// The vertex-mode settings of a deformable surface, as set on the surface in the scene. The
/// owner passes its current values with every call, so they may change at run time.
struct VertexDeformSettings {
    /// Physics contacts make tracks; off = contacts are ignored.
    bool frw_RigidbodiesAllowed = true;
    /// Contacts of a body slower than this (world units per second) make no track; 0 = no test.
    float frw_MinimumForceDetection = 0.0f;
    /// On: a request's own radius is used and contacts derive it from the body's scale.
    bool frw_FitToInputRadius = false;
    /// Horizontal track radius in world units (written by contacts when fitting to input).
    float frwRadius = 0.8f;
    /// Offset given to every vertex a contact track reaches, mesh-local units.
    glm::vec3 frw_Direction{0.0f, -1.0f, 0.0f};
    /// Requests only publish; the worker applies them.
    bool frw_MultithreadingSupported = false;
    /// The displayed mesh eases toward the target instead of jumping to it.
    bool frw_CustomInteractionSpeed = false;
    /// With custom speed: tracks accumulate from the displayed (base) shape.
    bool frw_ContinuousEffect = false;
    /// Easing rate per second.
    float frw_InteractionSpeed = 1.5f;
    /// The target relaxes back toward the set-up shape.
    bool frw_RepairSurface = false;
    /// Repair rate per second.
    float frw_RepairSpeed = 0.5f;
};

/// The radius a request uses: its own when fitting to input, else the surface's frwRadius.
inline float TrackRadius(const VertexDeformSettings& settings, float requestRadius) {
    return settings.frw_FitToInputRadius ? requestRadius : settings.frwRadius;
}

}  // namespace game
