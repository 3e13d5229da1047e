#pragma once

namespace platform {

/// One frame of driving commands, whatever produced them (keys, on-screen buttons, tilt, the
/// autopilot). Axes run -1 to 1; out-of-range values are clamped where they are used.
struct DrivingInput {
    /// Positive: accelerate. Negative: brake while rolling forward, then reverse.
    float throttle = 0.0f;
    /// Positive steers right.
    float steer = 0.0f;
    /// Service brake 0 to 1.
    float brake = 0.0f;
    /// Locks the wheels that have a handbrake.
    bool handbrake = false;

    /// The same input with every axis inside its range.
    DrivingInput Clamped() const;
    /// Two sources at once (keys and on-screen buttons): axes add and are clamped, brakes take the
    /// stronger one.
    static DrivingInput Combine(const DrivingInput& a, const DrivingInput& b);
};

}  // namespace platform
