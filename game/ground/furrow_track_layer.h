#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/event.h"
#include "engine/input/key_code.h"
#include "engine/physics/raycast_query.h"
#include "game/ground/furrow_ray_direction.h"

namespace engine {
class Material;
class Texture;
}  // namespace engine

namespace game {

/// One layer of a track emitter (Furrow_Track): how its ray is built and filtered, what it stamps,
/// and the surface events it sends. A plain settings record set in the scene; the emitter itself
/// writes only frw_InternalScaleMultiplier (0 becomes 1), frw_TrackSize (when it follows a scale),
/// Event_Enter and the spaced stamps' LastStampPoint and HasLastStamp, and a fluid (Furrow_FluidEffect)
/// writes frw_TrackBrush and frw_FixObjectScaleWithTrackSize.
struct frw_TrackLayer {
    /// Name shown in the missing-graphic message.
    std::string frw_TrackName;
    /// Kept as a setting; nothing reads it.
    glm::vec4 frw_TrackColor{1.0f};
    /// Radius of a vertex-mode dent, size of a texture-mode stamp in canvas pixels.
    float frw_TrackSize = 150.0f;
    /// Graphic stamped in texture mode; every layer needs one, whatever the surface's mode.
    std::shared_ptr<engine::Texture> frw_TrackGraphic;
    /// Brush material of a texture-mode stamp; may be absent (a plain draw).
    std::shared_ptr<engine::Material> frw_TrackBrush;
    /// Stamp yaw = the emitter object's own yaw.
    bool frw_CopyObjectRotation = false;
    /// Stamp yaw = yaw of the emitter's motion; wins over frw_CopyObjectRotation.
    bool frw_UseSmartLayerRotation = false;
    /// frw_TrackSize = an object's local scale.x × frw_InternalScaleMultiplier at every hit that
    /// passes the tag filter.
    bool frw_FixObjectScaleWithTrackSize = false;
    /// That scale is the emitter's root object's instead of the emitter's own.
    bool frw_GetScaleFromRoot = false;
    /// Factor on the scale-derived size; a stored 0 becomes 1 at the next check.
    float frw_InternalScaleMultiplier = 1.0f;
    /// Cursor rays come from touch points instead of the pointer.
    bool frw_MobilePlatform = false;
    /// Cursor ray (main camera through pointer or touch) instead of object ray.
    bool frw_RayOriginIsCursor = false;
    /// Pointer cursor rays are cast only while frw_InputKey is held.
    bool frw_InputEvent = false;
    int frw_InputKey = engine::KeyCode::Mouse0;
    /// Direction of an object ray.
    frw_RayDirectionE frw_RayDirection = frw_RayDirectionE::Down;
    /// Longest ray, world units.
    float frw_RayDistance = 10.0f;
    /// Object-ray origin offset along the object's own right (x), up (y) and forward (z) axes.
    glm::vec3 frw_RayOriginOffset{0.0f};
    /// Physics layers the ray can hit.
    uint32_t frw_AllowedLayers = engine::kAllLayers;
    /// Off: only hit objects tagged frw_AllowedWithTag count.
    bool frw_AllObjectsAllowed = true;
    std::string frw_AllowedWithTag;
    /// Object rays only: a track needs frw_SpeedLimitMin < speed < frw_SpeedLimitMax.
    bool frw_UseSpeedLimits = false;
    float frw_SpeedLimitMin = 0.0f;
    float frw_SpeedLimitMax = 100.0f;
    /// Texture mode: stamps lie end to end this far apart (world units, measured across the ground)
    /// instead of one at every check, so a patterned graphic (a tyre's tread) keeps its pattern along
    /// the print; each spaced stamp finds its surface with a ray of its own, and where its square
    /// reaches past that surface's texture it is stamped on the surfaces beyond as well (canvases
    /// lying side by side: no notch at their edges). 0 = a stamp per hit.
    float frw_StampSpacing = 0.0f;
    /// Where the last spaced stamp lay (world) and whether it still counts: a miss, or a jump of
    /// more than a few spacings, starts the print afresh at the hit.
    glm::vec3 LastStampPoint{0.0f};
    bool HasLastStamp = false;
    /// Send the surface events (and raise the vehicle drag on entry).
    bool frw_EnableEvents = false;
    /// Every-check mode: the detected event at every accepted hit, never an exit event.
    bool frw_Event_UpdateEventEveryFrame = false;
    /// Listeners bound in the scene; absent events are skipped.
    std::optional<engine::Event<>> frw_Event_SurfaceDetected;
    std::optional<engine::Event<>> frw_Event_SurfaceExit;
    /// Entered flag (entry mode).
    bool Event_Enter = false;
    /// Scene-editor preview only; no effect in play.
    bool frw_Debug_ShowDebugGraphic = false;
};

}  // namespace game
