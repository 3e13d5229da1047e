#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/game_object.h"

namespace engine {

/// A per-scene service a subsystem hangs on the scene (the physics world is one). The engine calls
/// it in the fixed step, after the behaviours' FixedUpdate.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual void FixedStep(float /*dt*/) {}
};

/// A set of objects loaded together. Scenes are built by code (see SceneManager); a scene runs its
/// objects' handlers only once it is active.
class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return mName; }
    int BuildIndex() const { return mBuildIndex; }
    /// True while the scene is the active, running scene.
    bool IsRunning() const { return mRunning; }
    /// Unique to this load of a scene for the whole run (a reload is a new number even when it
    /// gets the old one's address), never 0.
    std::uint64_t Serial() const { return mSerial; }

    /// Makes an object, under a parent when given (which must be of this scene).
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    /// Makes a template root: kept to be copied with Instantiate; its handlers never run.
    GameObject* CreateTemplate(std::string name);

    /// First object with that name, active or not; null when none.
    GameObject* FindObject(std::string_view name) const;
    /// First active object with that name (what game code finding by name expects); null when none.
    GameObject* Find(std::string_view name) const;
    std::vector<GameObject*> RootObjects() const;
    /// Objects in creation order (templates and their trees included), alive only.
    std::vector<GameObject*> Objects() const;

    /// First live component of that type on an active, non-template object (kept, as FindComponents).
    template <class T>
    T* FindComponent() const {
        const FoundList& found = Found<T>(false);
        return found.items.empty() ? nullptr : static_cast<T*>(found.items.front());
    }
    /// Live components of that type on non-template objects (active ones only unless asked), in
    /// object creation order. Kept between structure changes (see GameObject::StructureEpoch):
    /// game code asks for the same types every frame.
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        const FoundList& found = Found<T>(includeInactive);
        std::vector<T*> out;
        out.reserve(found.items.size());
        for (void* item : found.items)
            out.push_back(static_cast<T*>(item));
        return out;
    }

    /// The scene's system of that type, made on first use.
    template <class T>
    T& System() {
        auto it = mSystems.find(typeid(T));
        if (it == mSystems.end()) {
            it = mSystems.emplace(typeid(T), std::make_unique<T>()).first;
            mSystemOrder.push_back(it->second.get());
        }
        return static_cast<T&>(*it->second);
    }
    template <class T>
    T* FindSystem() const {
        auto it = mSystems.find(typeid(T));
        return it == mSystems.end() ? nullptr : static_cast<T*>(it->second.get());
    }

private:
    // The engine's side: its loop, its scene manager, objects and Destroy drive these; game code
    // cannot.
    friend class Engine;
    friend class SceneManager;
    friend void Destroy(Component* component);
    void RunPendingStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunRoutines();
    void RunLateUpdate();
    void RunApplicationQuit();
    void FlushDestroyed();
    /// A component was destroyed on its own (whole objects flag themselves).
    void FlagDestroyed() {
        mHasDestroyed = true;
        mHasDeadComponents = true;
    }
    /// Marks the scene running and wakes its active objects in creation order.
    void Activate();
    void Unload();
    /// Live behaviours in object creation order (a snapshot safe against changes while iterating).
    std::vector<Behaviour*> LiveBehaviours() const;
    /// The same list, kept between structure changes (see GameObject::StructureEpoch) instead of
    /// being gathered again for every phase; valid until the next change.
    const std::vector<Behaviour*>& KeptLiveBehaviours() const;

private:
    friend class GameObject;
    /// The components FindComponents found for one type, as the T* they were (held untyped).
    struct FoundList {
        std::uint64_t epoch = 0;
        std::vector<void*> items;
    };
    /// A small number of its own for every type FindComponents is asked for.
    static int NextTypeSlot();
    template <class T>
    static int TypeSlot() {
        static const int slot = NextTypeSlot();
        return slot;
    }
    FoundList& FoundOf(int slot, bool includeInactive) const;
    template <class T>
    const FoundList& Found(bool includeInactive) const {
        FoundList& found = FoundOf(TypeSlot<T>(), includeInactive);
        if (found.epoch != GameObject::StructureEpoch()) {
            found.items.clear();
            for (const auto& o : mObjects) {
                if (!o->IsAlive() || o->IsTemplate())
                    continue;
                if (!includeInactive && !o->ActiveInHierarchy())
                    continue;
                for (T* t : o->GetComponents<T>())
                    found.items.push_back(t);
            }
            found.epoch = GameObject::StructureEpoch();
        }
        return found;
    }

    std::string mName;
    int mBuildIndex = -1;
    std::uint64_t mSerial;
    bool mRunning = false;
    bool mHasDestroyed = false;
    bool mHasDeadComponents = false;  // only then do the live objects' component lists need a look
    std::vector<std::unique_ptr<GameObject>> mObjects;
    mutable std::vector<FoundList> mFound;  // two per type slot: active only, all
    mutable std::vector<Behaviour*> mLive;
    mutable std::uint64_t mLiveEpoch = 0;
    std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> mSystems;
    std::vector<SceneSystem*> mSystemOrder;
};

}  // namespace engine
