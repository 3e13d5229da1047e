#include "engine/core/routine.h"

#include "engine/log/log.h"
#include "engine/time/time.h"

namespace engine {
namespace {
// Waits compare against frame-start times that are sums of frame durations; the slack keeps a
// wait of exactly k frames from slipping to k + 1 through rounding.
constexpr double kTimeSlack = 1e-6;
}  // namespace

void Routine::promise_type::unhandled_exception() {
    Log::Error("a routine ended with an exception");
}

bool Routine::Ready() const {
    if (Done()) {
        return false;
    }
    const auto& ready = mHandle.promise().ready;
    return !ready || ready();
}

void Routine::Resume() {
    if (Done()) {
        return;
    }
    mHandle.promise().ready = nullptr;
    lastFrame = Time::FrameCount();
    mHandle.resume();
}

RoutineWait WaitForSeconds(double seconds) {
    double target = Time::Now() + seconds;
    return RoutineWait{[target] { return Time::Now() + kTimeSlack >= target; }};
}

RoutineWait WaitForSecondsRealtime(double seconds) {
    double target = Time::UnscaledNow() + seconds;
    return RoutineWait{[target] { return Time::UnscaledNow() + kTimeSlack >= target; }};
}

RoutineWait NextFrame() {
    int64_t frame = Time::FrameCount();
    return RoutineWait{[frame] { return Time::FrameCount() > frame; }};
}

RoutineWait WaitUntil(std::function<bool()> predicate) {
    return RoutineWait{std::move(predicate)};
}

RoutineWait WaitForOperation(std::shared_ptr<AsyncOperation> operation) {
    return RoutineWait{[operation] { return !operation || operation->IsDone(); }};
}

}  // namespace engine
