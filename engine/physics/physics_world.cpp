/*
 * Sets up the Bullet world of one scene, drives its fixed step and takes it down again. FixedStep
 * fixes the order of the stages: build, take in, build again, simulate, write back, then call
 * handlers. The destructor unlinks each component still registered, so that a later Unregister
 * finds no entry and returns at once.
 */
#include "engine/physics/physics_world.h"

#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {

using detail::ToBt;

namespace {

// Friction of 0.4 against 0.8 gives 0.6, where Bullet's default product would give 0.32.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * 0.5f;
}

btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

}  // namespace

PhysicsWorld::Impl::Impl(PhysicsWorld* owner) : self(owner) {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(ToBt(Physics::Gravity()));
    // These two are Bullet globals, shared by all worlds in the process; each Impl sets the same
    // functions, so the order in which worlds are made doesn't matter.
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
}

PhysicsWorld::PhysicsWorld() : mImpl(std::make_unique<Impl>(this)) {}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive their world (never in normal unloading) must not reach back into it.
    for (auto& entry : mImpl->colliders) {
        mImpl->DropObject(*entry);
        entry->collider->Link().Set(nullptr);
    }
    for (auto& entry : mImpl->bodies) {
        mImpl->TakeOutOfWorld(*entry);
        entry->body->Link().Set(nullptr);
    }
}

void PhysicsWorld::FixedStep(float dt) {
    Impl& impl = *mImpl;
    impl.Rebuild();
    impl.SyncIn(dt);
    impl.Rebuild();  // scale changes found while syncing
    // With zero substeps Bullet advances by exactly dt in a single step and carries no leftover
    // time over.
    impl.world.stepSimulation(dt, 0);
    impl.SyncOut();
    // All events are gathered before the first handler runs, and the transforms already hold the
    // poses of this step.
    Impl::Dispatch(impl.GatherContacts());
}

int PhysicsWorld::SimulatedObjectCount() const {
    return mImpl->world.getNumCollisionObjects();
}

PhysicsWorld* PhysicsWorld::For(const Component& component) {
    GameObject* owner = component.GetGameObject();
    if (!owner || !owner->GetScene() || owner->IsTemplate())
        return nullptr;
    return &owner->GetScene()->System<PhysicsWorld>();
}

}  // namespace engine
