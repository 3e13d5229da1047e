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

    /// First live component of that type on an active, non-template object.
    template <class T>
    T* FindComponent() const {
        for (const auto& o : mObjects) {
            if (o->IsAlive() && o->ActiveInHierarchy()) {
                if (T* t = o->GetComponent<T>())
                    return t;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : mObjects) {
            if (!o->IsAlive() || o->IsTemplate())
                continue;
            if (!includeInactive && !o->ActiveInHierarchy())
                continue;
            for (T* t : o->GetComponents<T>())
                out.push_back(t);
        }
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

    // Engine side: the loop drives these.
    void RunPendingStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunRoutines();
    void RunLateUpdate();
    void RunApplicationQuit();
    void FlushDestroyed();
    void FlagDestroyed() { mHasDestroyed = true; }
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
    std::string mName;
    int mBuildIndex = -1;
    bool mRunning = false;
    bool mHasDestroyed = false;
    std::vector<std::unique_ptr<GameObject>> mObjects;
    mutable std::vector<Behaviour*> mLive;
    mutable std::uint64_t mLiveEpoch = 0;
    std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> mSystems;
    std::vector<SceneSystem*> mSystemOrder;
};

}  // namespace engine
