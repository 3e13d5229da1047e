#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/raycast_hit.h"
#include "engine/physics/raycast_query.h"
#include "engine/scene/scene.h"

namespace engine {

class Collider;
class Rigidbody;

/// The physics of one scene (get it with scene.System<PhysicsWorld>()). Every fixed step, after the
/// behaviours' FixedUpdate, it takes moved transforms and kinematic targets in, steps the simulation
/// by the fixed step in one substep, writes dynamic bodies' poses back to their transforms, then
/// calls the handlers: OnCollisionEnter for a pair of colliders that started touching, then
/// OnCollisionStay while they keep touching (each with the contact points of that step), and
/// OnTriggerEnter once when a collider enters a trigger. Handlers go to the behaviours of both
/// colliders' objects and of their bodies' objects, disabled behaviours included (as game engines
/// do; a handler can check IsEnabled), never to destroyed or inactive ones. Collisions need a dynamic
/// body on one side; trigger entries need a body (dynamic or kinematic) on one side.
class PhysicsWorld : public SceneSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void FixedStep(float dt) override;

    /// Nearest hit along the ray (direction need not be unit length; a zero direction misses).
    /// A miss leaves hit empty and returns false.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                 const RaycastQuery& query = {});
    /// Every hit along the ray, nearest first (one per collider).
    std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                       const RaycastQuery& query = {});

    /// Number of bodies and static colliders in the simulation (after the last sync).
    int SimulatedObjectCount() const;

    // Engine side: components register while enabled on a live object.
    /// The world of the component's scene for a component on a live, non-template object; else null.
    static PhysicsWorld* For(const Component& component);
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);
    /// The collider's shape or trigger flag changed.
    void ShapeChanged(Collider& collider);
    /// The body's mass, kinematic switch, gravity or centre of mass changed.
    void BodyChanged(Rigidbody& body);

    struct Impl;
    /// The engine side of the world (its parts and the tests that compare them with Bullet's own).
    Impl& Internals() { return *mImpl; }

private:
    std::unique_ptr<Impl> mImpl;
};

}  // namespace engine
