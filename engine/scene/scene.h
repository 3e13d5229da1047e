#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/kept_list.h"
#include "engine/scene/routine_objects.h"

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
        const std::vector<void*>& items = Found<T>(false).Items();
        return items.empty() ? nullptr : static_cast<T*>(items.front());
    }
    /// Live components of that type on non-template objects (active ones only unless asked), in
    /// object creation order. Kept, and mended for the objects a structure change touched: game
    /// code asks for the same types every frame.
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        const std::vector<void*>& items = Found<T>(includeInactive).Items();
        std::vector<T*> out;
        out.reserve(items.size());
        for (void* item : items)
            out.push_back(static_cast<T*>(item));
        return out;
    }
    /// Grows whenever an object that holds (or held) a component of that type changes structure:
    /// a cache built from FindComponents<T>(includeInactive) is current while this stays.
    template <class T>
    std::uint64_t ComponentsVersion(bool includeInactive = false) const {
        return Found<T>(includeInactive).Version();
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

public:
    /// Live behaviours in object creation order (a snapshot safe against changes while iterating).
    std::vector<Behaviour*> LiveBehaviours() const;
    /// The same list, kept and mended for the objects a structure change touched instead of being
    /// gathered again for every phase; valid until the next change.
    const std::vector<Behaviour*>& KeptLiveBehaviours() const;

private:
    friend class GameObject;
    friend class Behaviour;
    /// A kept list of components of one type, and whether it holds inactive objects' too.
    struct FoundList {
        KeptList<void> list;
        bool includeInactive = false;
    };
    /// A small number of its own for every type FindComponents is asked for.
    static int NextTypeSlot();
    template <class T>
    static int TypeSlot() {
        static const int slot = NextTypeSlot();
        return slot;
    }
    template <class T>
    static void GatherComponents(const GameObject& object, std::vector<void*>& out) {
        for (T* t : object.GetComponents<T>())
            out.push_back(t);
    }
    FoundList& FoundOf(int slot, bool includeInactive, KeptList<void>::Gather gather) const;
    template <class T>
    const KeptList<void>& Found(bool includeInactive) const {
        FoundList& found = FoundOf(TypeSlot<T>(), includeInactive, &GatherComponents<T>);
        Refresh(found);
        return found.list;
    }
    /// Engine side, from GameObject: the object's components, activity, parent or life changed
    /// (with its children: the whole tree under it changed).
    void NoteChanged(GameObject& object, bool withChildren);
    /// Mends every kept list for the objects noted since, then gathers this one if it never was.
    void Refresh(FoundList& found) const;
    void MendKeptLists() const;
    /// Live behaviours that run each frame (see Behaviour::RunsEachFrame), kept as the live list.
    const std::vector<Behaviour*>& FrameBehaviours() const;
    const std::vector<Behaviour*>& Kept(KeptList<Behaviour>& list) const;

    std::string mName;
    int mBuildIndex = -1;
    std::uint64_t mSerial;
    bool mRunning = false;
    bool mHasDestroyed = false;
    bool mHasDeadComponents = false;  // only then do the live objects' component lists need a look
    std::vector<std::unique_ptr<GameObject>> mObjects;
    std::uint64_t mLastOrder = 0;           // creation numbers: mObjects is sorted by them
    mutable std::vector<FoundList> mFound;  // two per type slot: active only, all
    mutable KeptList<Behaviour> mLive;
    mutable KeptList<Behaviour> mFrame;  // the live ones that run the per-frame phases
    RoutineObjects mRoutineObjects;      // the objects whose may-run-routines mark is up
    // Objects noted changed since the kept lists were last mended (each once: GameObject's
    // mNotedChange); they are mended before any object is freed, so none of these is stale.
    mutable std::vector<GameObject*> mChanged;
    // Too much changed to mend object by object (a scene being built or started): gather again.
    mutable bool mAllChanged = true;
    std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> mSystems;
    std::vector<SceneSystem*> mSystemOrder;
};

}  // namespace engine
