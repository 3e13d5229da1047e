#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/collider.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/ray.h"
#include "engine/scene/component.h"
#include "game/ground/furrow_ray_direction.h"
#include "game/ground/furrow_track_layer.h"

namespace game {

class Furrow_Object;

/// Leaves tracks on deformable ground under a moving object. At its cadence (every frame, or once
/// an interval has passed) it runs a check: each layer casts a ray (from the object, or from the
/// main camera through the pointer or a touch), filters the hit by tag and by the emitter's speed,
/// and asks the Furrow_Object on the hit object (else its parent, else its root) for a dent (vertex
/// mode) or a stamp (texture mode). It keeps a smoothed speed estimate in hundredths, sends each
/// layer's detected and exit events, and sets the current vehicle's drag: a miss frees it
/// (angular 0, linear 0.25), the first accepted hit of an entry-mode layer with events raises it
/// (angular 10, linear 1). Settings are the public fields (copied with the object).
class Furrow_Track : public engine::Behaviour {
public:
    /// Result of the latest cast (empty before the first and after a miss).
    engine::RaycastHit frw_Hit;
    /// Ray of the layer processed last.
    engine::Ray frw_Ray;
    /// Point of the latest hit that passed the tag filter and the speed window (world).
    glm::vec3 frw_HitLocationHistory{0.0f};
    /// The layers, processed in order.
    std::vector<frw_TrackLayer> TrackLayer;
    /// Check every frame.
    bool frw_AlwaysCheckSurface = true;
    /// When not every frame: check once the accumulated frame time exceeds frw_Interval.
    bool frw_UseInterval = true;
    float frw_Interval = 2.0f;
    /// Frame time accumulated toward the next interval check.
    float timer = 0.0f;
    /// Speed estimate, world units per second, rounded to hundredths (halves to even).
    float speed = 0.0f;
    /// Smoothed previous position (world): set at start, halved toward the position every frame.
    glm::vec3 previousPos{0.0f};
    /// Kept as a field; nothing reads it.
    float currentBrushBright = 0.0f;

    /// Runs one check over every layer now.
    void PUBLIC_CheckSurface();
    /// Sends the layer's exit event and clears its entered flag, when events are on and it entered.
    void SendExitEventIfPossible(frw_TrackLayer& tlayer);
    /// World vector of a ray direction; (0, 0, 0) for a value outside the named ones.
    static glm::vec3 GetDirection(frw_RayDirectionE dir);
    /// value rounded to hundredths, an exact half going to the even neighbour (0.125 gives 0.12).
    static float RoundToHundredths(float value);
    /// The surface for a hit object: its own Furrow_Object, else its parent's, else its root's.
    static Furrow_Object* FindSurface(engine::GameObject& hitObject);

    /// The yaw a layer would stamp with now, degrees 0 to 360: the heading from the position back
    /// to previousPos (smart rotation), else the object's own yaw (copied rotation), else 0.
    float StampYaw(const frw_TrackLayer& layer) const;

    void Start() override;
    void Update() override;

private:
    /// One layer's pass of a check; false ends the whole check.
    bool CheckLayer(std::size_t index);
    /// The spaced stamps a layer owes since its last one, each one spacing on toward the hit.
    void StampSpaced(frw_TrackLayer& layer, float yaw);
};

}  // namespace game
