#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/scene/component_cast.h"
#include "engine/scene/transform.h"

namespace engine {

class Scene;

/// An object of a scene: name, tag, layer, active flag, a transform and the components it owns.
/// Made only by Scene::CreateObject or Instantiate; its scene owns it.
class GameObject : public Object {
public:
    explicit GameObject(Scene* scene);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;

    Transform* GetTransform() const { return mTransform; }
    Scene* GetScene() const { return mScene; }

    const std::string& Tag() const { return mTag; }
    void SetTag(std::string tag) {
        mTag = std::move(tag);
        NoteStructureChange();
    }
    bool CompareTag(std::string_view tag) const { return mTag == tag; }
    /// Layer 0 to 31; other values are logged and ignored.
    int Layer() const { return mLayer; }
    void SetLayer(int layer);

    bool ActiveSelf() const { return mActive; }
    /// Active itself and all its parents, in a running scene, not a template.
    bool ActiveInHierarchy() const;
    /// Activating wakes components that never woke and calls OnEnable; deactivating calls
    /// OnDisable and stops the routines of the object's behaviours.
    void SetActive(bool active);

    /// Template objects are kept to be copied; their handlers never run.
    bool IsTemplate() const;

    /// Grows at every change that can change which objects are live in their hierarchy or which
    /// behaviours a scene runs (activity, parents, templates, components added, enabled, disabled
    /// or destroyed, objects made or freed, scenes started or unloaded); the caches of both
    /// compare against it.
    static std::uint64_t StructureEpoch();
    static void NoteStructureChange();

    /// Adds a component. In a running scene on an active object it wakes at once.
    template <class T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>();
        T* raw = component.get();
        if constexpr (std::is_copy_constructible_v<T>) {
            raw->mCloner = [](const Component& c) -> std::unique_ptr<Component> {
                return std::make_unique<T>(static_cast<const T&>(c));
            };
        }
        Attach(std::move(component));
        return raw;
    }

    /// First component of that type (or derived), or null.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : mComponents) {
            if (!c->IsAlive())
                continue;
            if (auto* t = ComponentCast<T>(c.get()))
                return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : mComponents) {
            if (!c->IsAlive())
                continue;
            if (auto* t = ComponentCast<T>(c.get()))
                out.push_back(t);
        }
        return out;
    }
    /// This object's component, else the first in its children depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (T* t = GetComponent<T>(); t && (includeInactive || ActiveInHierarchy() || IsTemplate()))
            return t;
        for (Transform* child : mTransform->Children()) {
            if (T* t = child->GetGameObject()->GetComponentInChildren<T>(includeInactive))
                return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    /// This object's component, else the nearest parent's.
    template <class T>
    T* GetComponentInParent() const {
        for (Transform* t = mTransform; t; t = t->Parent()) {
            if (T* c = t->GetGameObject()->GetComponent<T>())
                return c;
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return mComponents; }
    /// Live behaviours of this object, in the order they were added.
    std::vector<Behaviour*> Behaviours() const;

    /// Destroy was called on it (or a parent); it goes at the end of the frame.
    bool PendingDestroy() const { return mPendingDestroy; }

private:
    // The lifecycle is the engine's: its scene code, behaviours, Destroy and the template copy
    // call these; game code cannot.
    friend class Scene;
    friend class RoutineObjects;
    friend class Transform;
    friend class Behaviour;
    friend struct TreeCopy;
    friend void Destroy(GameObject* object);
    friend void Destroy(Component* component);
    void SetTemplateFlag(bool isTemplate) {
        mTemplate = isTemplate;
        Changed(true);
    }
    void MarkPendingDestroy();
    void RemoveDeadComponents();
    /// Ends every behaviour of a destroyed object: routines stop, OnDisable, OnDestroy.
    void RetireBehaviours();
    static void Retire(Behaviour& behaviour);
    /// Runs the wake and enable handlers that are due now that the object may be live.
    void RefreshLifecycle();
    /// Calls OnDisable on enabled behaviours and stops their routines.
    void DisableBehaviours();
    void AttachCloned(std::unique_ptr<Component> component);
    void Attach(std::unique_ptr<Component> component);
    /// Moves the structure epoch and tells the scene which object (or tree) changed, so that its
    /// kept lists mend just that.
    void Changed(bool withChildren);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (includeInactive || ActiveInHierarchy() || IsTemplate()) {
            for (T* t : GetComponents<T>())
                out.push_back(t);
        }
        for (Transform* child : mTransform->Children()) {
            child->GetGameObject()->CollectInChildren<T>(out, includeInactive);
        }
    }

    Scene* mScene = nullptr;
    Transform* mTransform = nullptr;
    std::vector<std::unique_ptr<Component>> mComponents;
    std::string mTag = "Untagged";
    int mLayer = 0;
    /// Active itself and all its parents, not a template (cached until the next structure change).
    bool ActiveChain() const;

    bool mActive = true;
    bool mTemplate = false;
    bool mPendingDestroy = false;
    mutable bool mChainActive = false;
    mutable std::uint64_t mChainEpoch = 0;
    // The scene's creation number (its kept lists' order) and whether the scene holds it among the
    // objects changed since its lists were last mended.
    std::uint64_t mOrder = 0;
    bool mNotedChange = false;
    // Set when one of its behaviours starts a routine, cleared when the scene's routine pass finds
    // none running; the scene lists the objects that have it (RoutineObjects), so the pass never
    // visits the (many) objects that never ran one.
    bool mMayRunRoutines = false;
};

/// Destroys an object (with its children) or a component at the end of the frame; handles to it
/// read absent from this call on. Null is ignored.
void Destroy(GameObject* object);
void Destroy(Component* component);

/// Copies an object tree (a template or a live object) with every component and its settings into
/// the active scene, at a world pose, optionally under a parent. Handles inside the tree that point
/// into the tree are remapped into the copy. Returns the copy's root, or null (logged) without
/// a source or an active scene.
GameObject* Instantiate(const GameObject* source, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* source, Transform* parent = nullptr);

}  // namespace engine
