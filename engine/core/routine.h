#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/async_operation.h"

namespace engine {

/// A resumable routine (C++20 coroutine). Write a function returning Routine that co_awaits the
/// waits below, and start it with Behaviour::StartCoroutine. It runs at once up to its first wait;
/// the engine resumes it once a frame at most, after the updates, and it stops when its behaviour is
/// destroyed, its object deactivated or its scene unloaded.
///
/// Write a predicate with captures as a named local, then wait on it (`auto done = [op] {...};
/// co_await WaitUntil(done);`): GCC 12 destroys a lambda temporary written inside a co_await
/// expression twice.
class Routine {
public:
    struct promise_type {
        /// The wait the routine stands in; empty means ready.
        std::function<bool()> ready;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : mHandle(handle) {}
    Routine(Routine&& other) noexcept : mHandle(std::exchange(other.mHandle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            mHandle = std::exchange(other.mHandle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(mHandle); }
    bool Done() const { return !mHandle || mHandle.done(); }
    /// True when the routine's current wait is over.
    bool Ready() const;
    /// Runs the routine up to its next wait or its end.
    void Resume();
    /// Frame in which the routine last ran; it runs at most once per frame.
    int64_t lastFrame = -1;

private:
    void Reset() {
        if (mHandle) {
            mHandle.destroy();
            mHandle = {};
        }
    }
    Handle mHandle;
};

/// Base of the waits: stores its readiness test in the awaiting routine.
struct RoutineWait {
    std::function<bool()> test;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle handle) { handle.promise().ready = std::move(test); }
    void await_resume() const {}
};

/// Waits this many seconds of scaled game time (frozen while the time scale is 0).
RoutineWait WaitForSeconds(double seconds);
/// Waits this many seconds of unscaled time.
RoutineWait WaitForSecondsRealtime(double seconds);
/// Waits until the next frame.
RoutineWait NextFrame();
/// Waits until the predicate holds (tested once a frame).
RoutineWait WaitUntil(std::function<bool()> predicate);
/// Waits until the operation is done; an absent operation ends the wait at once.
RoutineWait WaitForOperation(std::shared_ptr<AsyncOperation> operation);

}  // namespace engine
