#pragma once

#include "engine/scene/component.h"

namespace game {

/// Points the SmoothFollow on its object at the vehicle package's current vehicle whenever the
/// camera has no target: the player's vehicle is created at race start, after the scene was built.
class FollowCurrentVehicle : public engine::Behaviour {
public:
    void LateUpdate() override;
};

}  // namespace game
