#pragma once

#include <memory>

#include "engine/core/ref.h"

namespace game {

/// The class-wide instance of a scene component (the menu, the race set-up, the race screen): the scene's own
/// component registers itself when it starts; a component of an unloaded scene reads absent, so the
/// next scene's component takes over. Asked for while none is registered, it makes a detached
/// instance with default settings (no object, no scene references), which any scene component then
/// replaces.
template <class T>
class RegisteredInstance {
public:
    /// The registered instance, or a new detached one registered in its place.
    T& Get() {
        if (T* registered = mRegistered.Get()) {
            return *registered;
        }
        mDetached = std::make_unique<T>();
        mRegistered = mDetached.get();
        return *mDetached;
    }
    /// Registers the candidate unless a live scene component is registered already.
    void Register(T* candidate) {
        T* registered = mRegistered.Get();
        if (registered && registered != mDetached.get()) {
            return;
        }
        mRegistered = candidate;
        mDetached.reset();
    }
    /// The registered instance without making one; null when none.
    T* Registered() const { return mRegistered.Get(); }
    bool IsDetached(const T* instance) const { return instance && instance == mDetached.get(); }
    /// Forgets the registration and the detached instance (a new engine run, tests).
    void Reset() {
        mRegistered = nullptr;
        mDetached.reset();
    }

private:
    engine::Ref<T> mRegistered;
    std::unique_ptr<T> mDetached;
};

}  // namespace game
