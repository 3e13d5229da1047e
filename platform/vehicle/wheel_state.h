#pragma once

#include <glm/glm.hpp>

#include "engine/core/ref.h"
#include "engine/physics/collider.h"

namespace platform {

/// What a wheel found in the last physics step.
struct WheelState {
    bool grounded = false;
    /// How far the suspension is pressed in, metres (0 when in the air).
    float compression = 0.0f;
    /// Force the suspension pushes with, newtons.
    float suspensionForce = 0.0f;
    glm::vec3 hitPoint{0.0f};
    glm::vec3 hitNormal{0.0f, 1.0f, 0.0f};
    engine::Ref<engine::Collider> hitCollider;
    /// Current steering angle in degrees (positive right) and spin angle in degrees.
    float steerAngle = 0.0f;
    float spinAngle = 0.0f;
};

}  // namespace platform
