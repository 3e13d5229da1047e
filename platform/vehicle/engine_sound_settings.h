#pragma once

namespace platform {

/// How the engine's sound follows the engine: its pitch rises with the engine load (speed) and a
/// little with the throttle, its volume with the throttle and a little with the load.
struct EngineSoundSettings {
    /// Pitch at load 0 and the pitch the load adds up to load 1.
    float basePitch = 0.7f;
    float loadPitch = 1.5f;
    /// Pitch added at full throttle (the engine revs before the vehicle gathers speed).
    float throttlePitch = 0.15f;
    /// Volume at idle, and what full throttle and full load add (clamped to 1).
    float idleVolume = 0.45f;
    float throttleVolume = 0.4f;
    float loadVolume = 0.15f;
    /// Pitch and volume follow their targets at this rate per second, so a throttle press swells.
    float response = 6.0f;
};

}  // namespace platform
