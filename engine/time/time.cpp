/*
 * Keeps one process-wide clock that the static Time methods read and write. Reset starts a run,
 * BeginFrame then advances the clock once per frame, and SetInFixedStep switches what DeltaTime()
 * reports without touching the totals.
 */
#include "engine/time/time.h"

#include <algorithm>

namespace engine {
namespace {

struct Clock {
    TimeSettings settings;
    float timeScale = 1.0f;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    double now = 0.0;
    double unscaledNow = 0.0;
    int64_t frameCount = 0;
    bool inFixedStep = false;
};

Clock& TheClock() {
    // Built on first use, so it is ready even for calls made during static initialization.
    static Clock clock;
    return clock;
}

}  // namespace

float Time::DeltaTime() {
    const Clock& c = TheClock();
    return c.inFixedStep ? c.settings.fixedDeltaTime : c.deltaTime;
}
float Time::UnscaledDeltaTime() {
    return TheClock().unscaledDeltaTime;
}
float Time::FixedDeltaTime() {
    return TheClock().settings.fixedDeltaTime;
}
double Time::Now() {
    return TheClock().now;
}
double Time::UnscaledNow() {
    return TheClock().unscaledNow;
}
float Time::TimeScale() {
    return TheClock().timeScale;
}
void Time::SetTimeScale(float scale) {
    TheClock().timeScale = std::max(0.0f, scale);
}
int64_t Time::FrameCount() {
    return TheClock().frameCount;
}
const TimeSettings& Time::Settings() {
    return TheClock().settings;
}

void Time::Reset(const TimeSettings& settings) {
    // Also puts the time scale back to 1 and leaves the fixed step.
    TheClock() = Clock{};
    TheClock().settings = settings;
}

void Time::BeginFrame(float realSeconds) {
    Clock& c = TheClock();
    c.unscaledDeltaTime = std::clamp(realSeconds, 0.0f, c.settings.maximumDeltaTime);
    // The scale is sampled here, so SetTimeScale affects DeltaTime() from the next frame. A 0.5 s
    // frame capped at 1/3 gives 1/6 at scale 0.5.
    c.deltaTime = c.unscaledDeltaTime * c.timeScale;
    // Now() is the time at the start of the frame, so it advances by the previous frame's length.
    c.now += c.deltaTime;
    c.unscaledNow += c.unscaledDeltaTime;
    ++c.frameCount;
}

void Time::SetInFixedStep(bool inFixedStep) {
    TheClock().inFixedStep = inFixedStep;
}

}  // namespace engine
