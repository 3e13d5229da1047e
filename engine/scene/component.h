#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class Behaviour;
class Collider;
struct Collision;

/// A piece of an object. Made by GameObject::AddComponent; owned by its object. Copying a template
/// copies each component with its copy constructor, so a component's fields are its settings.
class Component : public Object {
public:
    Component() = default;
    Component(const Component& other) : Object(other) {}

    /// The object this component belongs to (never null while the component lives).
    GameObject* GetGameObject() const { return mGameObject; }
    Transform* GetTransform() const;

    /// A copy of this component's settings for a template copy; null when the type can't be copied.
    virtual std::unique_ptr<Component> CloneComponent() const { return mCloner ? mCloner(*this) : nullptr; }

    /// This component as a behaviour, or null: what the engine's per-frame bookkeeping asks of
    /// every component, without a dynamic_cast.
    Behaviour* AsBehaviour() const { return mBehaviour; }

private:
    friend class GameObject;
    friend class Behaviour;
    GameObject* mGameObject = nullptr;
    Behaviour* mBehaviour = nullptr;
    std::unique_ptr<Component> (*mCloner)(const Component&) = nullptr;
};

/// A component the engine calls every frame. Override the handlers you need; they run on the main
/// thread in the order of the frame (see engine/core/engine_loop.h).
class Behaviour : public Component {
public:
    Behaviour() { mBehaviour = this; }
    Behaviour(const Behaviour& other) : Component(other), mEnabled(other.mEnabled) { mBehaviour = this; }
    ~Behaviour() override;

    bool IsEnabled() const { return mEnabled; }
    /// Enabling or disabling calls OnEnable or OnDisable when the object is live.
    void SetEnabled(bool enabled);
    /// Enabled, on an active object of a running scene, and not destroyed.
    bool IsActiveAndEnabled() const;

    /// Starts a routine on this behaviour: it runs at once up to its first wait. Refused (with a
    /// warning) when the object is inactive.
    void StartCoroutine(Routine routine);
    void StopAllCoroutines();
    /// Calls the function after this many seconds of scaled game time (a routine too).
    void Invoke(std::function<void()> function, double delaySeconds);
    int RunningRoutines() const { return static_cast<int>(mRoutines.size()); }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnParticleCollision(GameObject&) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    /// False for a behaviour that needs only the lifecycle handlers and contacts (a collider): the
    /// scene then leaves it out of the start and the per-frame phases, which a world of thousands
    /// of colliders would otherwise walk every frame for nothing.
    virtual bool RunsEachFrame() const { return true; }

    /// Awake has run.
    bool Awoken() const { return mAwoken; }
    /// Start has run.
    bool Started() const { return mStarted; }

private:
    // The lifecycle is the engine's: its scene and object code keep these, game code reads them.
    friend class GameObject;
    friend class Scene;
    void StepRoutines();
    void RunRoutine(Routine& routine);
    void BuryStopped();

    bool mEnabled = true;
    bool mAwoken = false;
    bool mStarted = false;
    bool mEnabledCalled = false;  // OnEnable ran and OnDisable has not yet
    int mRunDepth = 0;            // > 0 while one of this behaviour's routines runs
    std::vector<std::unique_ptr<Routine>> mRoutines;
    std::vector<std::unique_ptr<Routine>> mStopped;  // stopped while running: freed once none runs
};

}  // namespace engine
