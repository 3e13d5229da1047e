#pragma once

#include <glm/glm.hpp>

#include "engine/core/ref.h"
#include "engine/scene/transform.h"

namespace platform {

/// One ray-cast wheel of a vehicle. The suspension hangs from the anchor along the vehicle's down
/// axis; the ray is suspensionDistance + radius long. Defaults suit a 1200-1500 kg car.
struct WheelSettings {
    /// Top of the suspension travel, in the vehicle's local space.
    glm::vec3 anchor{0.0f};
    float radius = 0.35f;
    /// Suspension travel, metres. Pressed in beyond it, the wheel meets its bump stop (a much stiffer
    /// spring).
    float suspensionDistance = 0.3f;
    /// Spring rate N/m and damper rate N·s/m.
    float spring = 32000.0f;
    float damper = 3200.0f;
    bool steer = false;
    bool drive = false;
    /// Held by the handbrake.
    bool handbrake = false;
    /// Optional visual wheel: placed at the suspension's length below the anchor, turned with the
    /// steering and spun with the rolling. Must be a child of the vehicle.
    engine::Ref<engine::Transform> visual;
};

}  // namespace platform
