/*
 * Switches behaviours on and off and runs their routines. A change of the enabled flag is
 * announced first, and handlers are called only if the owner is live. Routines are owned by their
 * behaviour, run once when started and are then stepped frame by frame. Since a routine can stop
 * or start others while it runs, mRunDepth decides when stopped ones may be freed.
 */
#include "engine/scene/component.h"

#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"

namespace engine {

Transform* Component::GetTransform() const {
    return mGameObject ? mGameObject->GetTransform() : nullptr;
}

Behaviour::~Behaviour() = default;

// Disabling does not stop the routines; only deactivating the object or ending the behaviour does
// that.
void Behaviour::SetEnabled(bool enabled) {
    if (mEnabled == enabled) {
        return;
    }
    mEnabled = enabled;
    GameObject* owner = GetGameObject();
    if (owner)
        owner->Changed(false);
    else
        GameObject::NoteStructureChange();
    if (!IsAlive() || !owner || !owner->ActiveInHierarchy()) {
        return;
    }
    if (enabled) {
        owner->RefreshLifecycle();
    } else if (mEnabledCalled) {
        // Cleared before the call, so a handler that comes back here cannot cause a second
        // OnDisable.
        mEnabledCalled = false;
        OnDisable();
    }
}

bool Behaviour::IsActiveAndEnabled() const {
    return mEnabled && IsAlive() && GetGameObject() && GetGameObject()->ActiveInHierarchy();
}

void Behaviour::StartCoroutine(Routine routine) {
    if (!routine.Valid()) {
        return;
    }
    GameObject* owner = GetGameObject();
    if (!IsAlive() || !owner || !owner->ActiveInHierarchy()) {
        Log::Warning("routine not started: object '" + (owner ? owner->Name() : std::string("?")) +
                     "' is inactive");
        return;
    }
    auto slot = std::make_unique<Routine>(std::move(routine));
    Routine* raw = slot.get();
    // Kept before it first runs, so a routine that stops all routines of its owner is still owned.
    mRoutines.push_back(std::move(slot));
    if (!owner->mMayRunRoutines) {
        owner->mMayRunRoutines = true;
        if (Scene* scene = owner->GetScene())
            scene->mRoutineObjects.Add(*owner);
    }
    RunRoutine(*raw);
    // The first run may have stopped and freed this routine, so the pointer is looked up again
    // before Done is asked.
    for (size_t i = 0; i < mRoutines.size(); ++i) {
        if (mRoutines[i].get() == raw && raw->Done()) {
            mRoutines.erase(mRoutines.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
}

void Behaviour::StopAllCoroutines() {
    if (mRunDepth > 0) {
        // A routine may stop itself; its frame must outlive its own resumption.
        for (auto& routine : mRoutines) {
            mStopped.push_back(std::move(routine));
        }
    }
    mRoutines.clear();
}

void Behaviour::RunRoutine(Routine& routine) {
    ++mRunDepth;
    routine.Resume();
    --mRunDepth;
    BuryStopped();
}

// If a routine starts another on the same behaviour, the depth is 2. When the inner one returns it
// is 1, and nothing is freed until the outer one returns too.
void Behaviour::BuryStopped() {
    if (mRunDepth == 0) {
        mStopped.clear();
    }
}

namespace {
// Both parameters are taken by value, so they live in the coroutine's frame throughout the wait.
Routine DelayedCall(std::function<void()> function, double delaySeconds) {
    co_await WaitForSeconds(delaySeconds);
    function();
}
}  // namespace

// As an ordinary routine, the call is dropped with a warning on an inactive object, and
// StopAllCoroutines cancels it.
void Behaviour::Invoke(std::function<void()> function, double delaySeconds) {
    StartCoroutine(DelayedCall(std::move(function), delaySeconds));
}

void Behaviour::StepRoutines() {
    const int64_t frame = Time::FrameCount();
    // Routines started during this step are run at the next one: each runs at most once a frame.
    for (size_t i = 0; i < mRoutines.size();) {
        Routine* routine = mRoutines[i].get();
        if (routine->lastFrame != frame && routine->Ready()) {
            RunRoutine(*routine);
        }
        // The routine may have stopped every routine of its owner.
        if (i < mRoutines.size() && mRoutines[i].get() == routine && routine->Done()) {
            // Erasing moves the next routine into slot i, so i stays put. It also stays put when
            // the slot no longer holds this routine, and the loop then looks at whatever is there
            // now.
            mRoutines.erase(mRoutines.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (i < mRoutines.size() && mRoutines[i].get() == routine) {
            ++i;
        }
    }
}

}  // namespace engine
