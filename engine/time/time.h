#pragma once

#include <cstdint>

namespace engine {

/// Settings of the frame clock.
struct TimeSettings {
    float fixedDeltaTime = 0.02f;       ///< seconds of scaled time per fixed step
    float maximumDeltaTime = 1.0f / 3;  ///< a longer real frame counts as this long
};

/// The frame clock of the running engine. Frame time is the frame's duration times the global time
/// scale (0 while paused); inside fixed steps DeltaTime() is the fixed step.
class Time {
public:
    /// Scaled seconds of the current frame (the fixed step inside fixed updates).
    static float DeltaTime();
    /// Real seconds of the current frame, ignoring the time scale (still capped).
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    /// Scaled seconds since the engine started, at the start of this frame.
    static double Now();
    /// Unscaled seconds since the engine started, at the start of this frame.
    static double UnscaledNow();
    static float TimeScale();
    /// Sets the global time scale; negative values count as 0.
    static void SetTimeScale(float scale);
    /// Frames begun since the engine started; the first frame is 1.
    static int64_t FrameCount();

    // Engine side: the loop drives these.
    static void Reset(const TimeSettings& settings = {});
    static void BeginFrame(float realSeconds);
    static void SetInFixedStep(bool inFixedStep);
    static const TimeSettings& Settings();
};

}  // namespace engine
