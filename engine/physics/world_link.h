#pragma once

namespace engine {

/// A component's link to the engine-side entry its physics world keeps for it. Copying a component
/// (a template copy) gives the copy an unlinked handle: copies share settings, never simulation state.
template <class Entry>
class WorldLink {
public:
    WorldLink() = default;
    WorldLink(const WorldLink&) {}
    WorldLink& operator=(const WorldLink&) { return *this; }

    Entry* Get() const { return mEntry; }
    void Set(Entry* entry) { mEntry = entry; }

private:
    Entry* mEntry = nullptr;
};

}  // namespace engine
