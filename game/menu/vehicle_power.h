#pragma once

namespace game {

/// A vehicle's ratings, shown as rating / 100 on the garage's sliders.
struct VehiclePower {
    float speed = 80.0f;
    float braking = 1000.0f;
    float nitro = 10.0f;
};

}  // namespace game
