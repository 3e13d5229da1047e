#include "engine/core/frame_pump.h"

#include "engine/core/engine_loop.h"

namespace engine {

namespace {
// Owned by the engine's hook: it expires exactly when the engine (and so the hook) is gone.
struct HookToken {};
}  // namespace

struct FramePump::State {
    std::function<void()> step;
    std::weak_ptr<HookToken> hook;
};

FramePump::FramePump(std::function<void()> step) : mState(std::make_shared<State>()) {
    mState->step = std::move(step);
}

FramePump::~FramePump() = default;

bool FramePump::Attached() const {
    return !mState->hook.expired();
}

void FramePump::Ensure() {
    Engine* engine = Engine::Current();
    if (!engine || Attached())
        return;
    auto token = std::make_shared<HookToken>();
    mState->hook = token;
    std::weak_ptr<State> state = mState;
    engine->AddFrameBeginHook([token, state] {
        if (auto s = state.lock(); s && s->step)
            s->step();
    });
}

}  // namespace engine
