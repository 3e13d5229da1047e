#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

/// A scene event: a list of callables the scene builder binds (button clicks, toggle changes,
/// checkpoint actions). Invoking calls every listener in the order added, on a snapshot, so a
/// listener may add or remove listeners (the change counts from the next invocation). Copying an
/// event copies its listeners, as a template copy copies the bindings of its widgets.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    /// Adds a listener; returns an id for RemoveListener. An empty function is ignored (id 0).
    int AddListener(Listener listener) {
        if (!listener)
            return 0;
        mListeners.push_back({++mNextId, std::move(listener)});
        return mNextId;
    }
    /// Removes the listener with that id; unknown ids are ignored.
    void RemoveListener(int id) {
        std::erase_if(mListeners, [id](const Entry& e) { return e.id == id; });
    }
    /// Removes every listener, the scene's bindings included.
    void RemoveAllListeners() { mListeners.clear(); }
    /// How many listeners are bound.
    int ListenerCount() const { return static_cast<int>(mListeners.size()); }

    /// Calls every listener with the arguments.
    void Invoke(Args... args) const {
        std::vector<Entry> snapshot = mListeners;
        for (const Entry& e : snapshot)
            e.listener(args...);
    }

private:
    struct Entry {
        int id = 0;
        Listener listener;
    };
    std::vector<Entry> mListeners;
    int mNextId = 0;
};

}  // namespace engine
