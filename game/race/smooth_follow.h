#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace game {

/// A follow camera: after every frame's updates it swings toward the target's heading and height,
/// stands `distance` behind the target at `height` above it, and looks at it. With both dampings 0
/// (the defaults) it keeps its own heading and height.
class SmoothFollow : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> target;
    /// Metres behind the target along its heading.
    float distance = 10.0f;
    /// Metres above the target.
    float height = 5.0f;
    /// Rates per second at which heading and height follow the target's.
    float rotationDamping = 0.0f;
    float heightDamping = 0.0f;

    void LateUpdate() override;
};

}  // namespace game
