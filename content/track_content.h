#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/raycast_query.h"

namespace engine {
class GameObject;
class Material;
class Scene;
class Texture2D;
}  // namespace engine

namespace content {

/// Physics layer of soft ground: the wheels' rut layers look only at it (and raise the drag
/// there), their tyre layers look past it.
inline constexpr int kSoftGroundLayer = 8;
inline constexpr uint32_t kSoftGroundLayers = 1u << kSoftGroundLayer;
/// Physics layer of the rocks, logs, trees and fences standing on the terrain.
inline constexpr int kObstacleLayer = 9;
/// Every layer a ray normally sees except soft ground: the firm ground and obstacles.
inline constexpr uint32_t kFirmGroundLayers = engine::kDefaultRaycastLayers & ~kSoftGroundLayers;

/// Share of the tread graphic's side its square patch of print takes (tools/make_track_graphics.py).
inline constexpr float kTreadPatchShare = 0.625f;

/// Track emitters under the wheels of a vehicle template. Each emitter has three layers: the tyre
/// layer stamps the firm ground's coarse canvas and sends no events, so firm ground never drags;
/// the tread layer stamps the fine print tiles near the vehicle with a print as wide as the tyre,
/// laid patch after patch so its lugs stay in step, and sends no events either; the rut layer
/// presses ruts into soft ground and, entering it, puts the vehicle on the heavy drag pair
/// (angular 10, linear 1); its misses off soft ground put it back on the free one (0, 0.25). The
/// rut layer runs last, so its word on the drag is the last one of every check.
struct WheelTrackSettings {
    /// Tyre stamp size on the coarse canvas, canvas pixels.
    float trackSize = 24.0f;
    /// Tyre widths, metres, one per wheel in the controller's order; a wheel without one takes
    /// defaultTyreWidth.
    std::vector<float> tyreWidths;
    float defaultTyreWidth = 0.3f;
    /// Layers the tread layer's rays look at, and the canvas density of the surfaces there, canvas
    /// pixels per metre; 0 leaves the tread layer out.
    uint32_t treadLayers = 0;
    float treadPixelsPerMetre = 0.0f;
    /// Brush values of the tyre mark.
    float brushOpacity = 0.9f;
    float brushHeight = 0.6f;
    /// How far below the wheel anchor the ground is looked for, world units.
    float rayDistance = 10.0f;
    /// Layers the tyre layer's rays look at. Rays that start inside the vehicle's own body
    /// collider do not hit it.
    uint32_t allowedLayers = kFirmGroundLayers;
    /// Layers the rut layer's rays look at, and whether it sends the entry-mode surface events
    /// (and with them the drag pairs).
    uint32_t rutLayers = kSoftGroundLayers;
    bool events = true;
    /// Rut radius on soft ground, metres.
    float rutSize = 0.3f;
};

/// The puddle's trigger and the fluid ring it throws.
struct PuddleSettings {
    /// Full edge lengths of the trigger volume (it sits with its base on the given position).
    glm::vec3 size{3.0f, 1.0f, 3.0f};
    /// Blobs in the ring and their motion.
    int blobCount = 8;
    float fluidSpeed = 5.0f;
    float fluidDrag = 3.0f;
    float fluidLifeTime = 1.5f;
    float fluidStartSize = 1.0f;
    float fluidEndSize = 0.3f;
    /// Print of a blob at scale 1, metres, and the density of the canvas it lands on: the stamp is
    /// their product in canvas pixels, so a 3 m puddle throws trails of prints out of it rather
    /// than one wet disc wider than itself.
    float blobTrackMetres = 1.5f;
    float canvasPixelsPerMetre = 2.0f;
    float cooldownSeconds = 1.0f;
};

/// The mud spray: a particle emitter whose hits stamp the ground below them.
struct MudSpraySettings {
    float particlesPerSecond = 12.0f;
    float startSpeed = 6.0f;
    /// Half-angle of the spray cone around world up, degrees.
    float coneAngle = 25.0f;
    float lifetime = 3.0f;
    float particleSize = 0.2f;
    /// Splat size, metres, on a canvas of that density (the stamp is their product in pixels).
    float stampMetres = 1.0f;
    float canvasPixelsPerMetre = 2.0f;
    uint32_t collidesWith = engine::kDefaultRaycastLayers;
    /// Seed of the spray's particles; 0 takes one from the spray's position, so that a level plays
    /// out the same on every run and two sprays of a level still differ.
    uint32_t randomSeed = 0;
};

/// A picture of content/textures/ (decoded once, then shared); null, with an error in the log,
/// when the file is missing or unreadable.
std::shared_ptr<engine::Texture2D> LoadContentTexture(std::string_view fileName);
/// The generated track graphics (tools/make_track_graphics.py).
std::shared_ptr<engine::Texture2D> TyreTrackGraphic();
std::shared_ptr<engine::Texture2D> TyreTreadGraphic();
std::shared_ptr<engine::Texture2D> FluidBlobGraphic();
std::shared_ptr<engine::Texture2D> MudBrushGraphic();
/// A new drawing-brush material ("Tolvane/Furrow/Furrow Brush") with these values; null, logged,
/// when the shader is missing.
std::shared_ptr<engine::Material> MakeTrackBrush(float opacity, float height, float wetness = 0.0f);

/// Adds one emitter object per wheel of the vehicle template's VehicleController (call it after the
/// wheels are set), each at its wheel's anchor, with its tyre layer (the tyre-track graphic and
/// brush, turned with the vehicle, no events), its tread layer when the settings name tread layers
/// (the tread graphic, sized and spaced to the tyre's width at the tread density, turned with the
/// vehicle, no events) and its rut layer (soft ground only, entry-mode events on so the drag pairs
/// apply there). Returns the emitter objects (none, with a warning, when the template has no
/// controller or no wheels).
std::vector<engine::GameObject*> AddWheelTrackEmitters(engine::GameObject* vehicleTemplate,
                                                       const WheelTrackSettings& settings = {});
/// The same at explicit positions in the vehicle's local space.
std::vector<engine::GameObject*> AddWheelTrackEmitters(engine::GameObject* vehicleTemplate,
                                                       const std::vector<glm::vec3>& localPositions,
                                                       const WheelTrackSettings& settings = {});

/// A puddle with its base at `position` (optionally under a parent): a trigger volume on the
/// ignore-raycast layer that throws a ring of fluid blobs when a vehicle drives in. The blobs'
/// emitters leave wet trails on deformable ground. Returns the puddle object.
engine::GameObject* AddPuddle(engine::Scene& scene, const glm::vec3& position,
                              const PuddleSettings& settings = {}, engine::GameObject* parent = nullptr);

/// A mud spray at world `position` under `group` (so it shows with the group's start position):
/// particles shot up in a cone fall back, and every hit stamps a splat on the texture-mode ground
/// below it. Returns the spray object (null, logged, without a group).
engine::GameObject* AddMudSpray(engine::Scene& scene, engine::GameObject* group, const glm::vec3& position,
                                const MudSpraySettings& settings = {});

}  // namespace content
