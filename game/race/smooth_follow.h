#pragma once

#include <glm/glm.hpp>

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace game {

/// What a chase camera adds to the plain follow; every part is off by default.
struct ChaseSettings {
    /// The heading is the target's forward laid flat, not its Euler yaw, which flips by half a turn
    /// when the target lies on its roof; while the forward points almost straight up or down the
    /// last heading is held, so a tumble does not swing the camera over the top.
    bool headingFromForward = false;
    /// The camera swings ahead into a turn by the target's turn rate times this (seconds).
    float turnLeadSeconds = 0.0f;
    float maxLeadDegrees = 20.0f;
    /// Geometry between the target and the camera pulls the camera in along that line, so it never
    /// looks from inside the ground, a rock or a tree.
    bool keepClear = false;
    /// Room kept between the camera and what it was pulled in front of, metres.
    float clearance = 0.4f;
    /// The line starts this far above the target's origin (its roof rather than its belly).
    float pivotHeight = 1.2f;
    /// The camera comes no nearer than this to the pivot.
    float minimumDistance = 1.5f;
};

/// A follow camera: after every frame's updates it swings toward the target's heading and height,
/// stands `distance` behind the target at `height` above it, and looks at it. With both dampings 0
/// (the defaults) it keeps its own heading and height.
class SmoothFollow : public engine::Behaviour {
public:
    ChaseSettings chase;
    engine::Ref<engine::GameObject> target;
    /// Metres behind the target along its heading.
    float distance = 10.0f;
    /// Metres above the target.
    float height = 5.0f;
    /// Rates per second at which heading and height follow the target's.
    float rotationDamping = 0.0f;
    float heightDamping = 0.0f;

    void LateUpdate() override;

private:
    float WantedYaw(const engine::GameObject& followed);
    glm::vec3 KeptClear(engine::GameObject& followed, const glm::vec3& wanted) const;

    float mHeldHeading = 0.0f;
    bool mHeadingKnown = false;
};

}  // namespace game
