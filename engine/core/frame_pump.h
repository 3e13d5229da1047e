#pragma once

#include <functional>
#include <memory>

namespace engine {

/// Runs a function at the start of every frame of the running engine, for services that live
/// outside scenes (advertising, review) and must report on the main thread. Call Ensure whenever
/// work is pending: it attaches to the running engine unless already attached to it (a new engine
/// run needs a new attachment; the old one went with the old engine). Destroying the pump stops
/// the calls at once.
class FramePump {
public:
    explicit FramePump(std::function<void()> step);
    ~FramePump();
    FramePump(const FramePump&) = delete;
    FramePump& operator=(const FramePump&) = delete;

    /// Makes the step run from the next frame of the running engine on; without one, does nothing.
    void Ensure();
    /// True while attached to a running engine.
    bool Attached() const;

private:
    struct State;
    std::shared_ptr<State> mState;
};

}  // namespace engine
