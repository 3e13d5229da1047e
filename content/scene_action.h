#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/core/ref.h"
#include "engine/log/log.h"
#include "engine/ui/toggle.h"

namespace content {

/// A scene action (a button's click, a slider's move, a checkpoint's pass) that calls a component
/// of the scene through a handle. The one policy of every action the scenes bind: when the
/// component is gone (destroyed, its scene unloaded) the action logs an error naming `what` and
/// does nothing.
template <class T, class F>
std::function<void()> SceneAction(T* target, std::string what, F action) {
    engine::Ref<T> handle(target);
    return [handle, what = std::move(what), action] {
        if (T* live = handle.Get())
            action(*live);
        else
            engine::Log::Error(what + ": the component it calls is gone");
    };
}

/// The same for a member function without arguments.
template <class T>
std::function<void()> SceneAction(T* target, std::string what, void (T::*member)()) {
    return SceneAction(target, std::move(what), [member](T& live) { (live.*member)(); });
}

/// A toggle's change calls a member of a scene component that reads the toggle, by the same policy.
template <class T>
void BindToggle(engine::Toggle* toggle, T* target, std::string what, void (T::*member)(engine::Toggle*)) {
    engine::Ref<engine::Toggle> self(toggle);
    toggle->onValueChanged.AddListener([run = SceneAction(target, std::move(what), [self, member](T& live) {
                                            (live.*member)(self.Get());
                                        })](bool) { run(); });
}

}  // namespace content
