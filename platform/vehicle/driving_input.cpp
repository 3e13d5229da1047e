/*
 * Keeps driving commands in range; Combine merges two sources and passes the result through
 * Clamped.
 */
#include "platform/vehicle/driving_input.h"

#include <algorithm>

namespace platform {

DrivingInput DrivingInput::Clamped() const {
    DrivingInput out = *this;
    out.throttle = std::clamp(throttle, -1.0f, 1.0f);
    out.steer = std::clamp(steer, -1.0f, 1.0f);
    out.brake = std::clamp(brake, 0.0f, 1.0f);
    return out;
}

DrivingInput DrivingInput::Combine(const DrivingInput& a, const DrivingInput& b) {
    DrivingInput out;
    out.throttle = a.throttle + b.throttle;
    out.steer = a.steer + b.steer;
    out.brake = std::max(a.brake, b.brake);
    out.handbrake = a.handbrake || b.handbrake;
    // Clamping the sum lets opposite inputs cancel: steer 0.8 and -0.6 give 0.2, while 0.8 and 0.6
    // stop at 1.
    return out.Clamped();
}

}  // namespace platform
