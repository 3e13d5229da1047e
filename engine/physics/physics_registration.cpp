/*
 * Ties colliders and rigidbodies to the entries that stand for them in the simulation. Registering
 * makes an entry, which the world owns, and stores a plain pointer to it in the component's Link;
 * unregistering undoes this and detaches whatever still refers to the entry. Nothing is built
 * here: changes only raise dirty flags, and the next Rebuild acts on them. Shapes and compounds
 * that Bullet may still use are moved to the retired lists rather than destroyed with their entry.
 */
#include "engine/physics/physics_world_impl.h"

#include <algorithm>

#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using detail::BodyEntry;
using detail::ColliderEntry;
using detail::ToGlm;

namespace {

// Makes the world's entry for a component and links the two (once).
template <class Entry, class C>
void AddEntry(std::vector<std::unique_ptr<Entry>>& entries, C& component, C* Entry::*member,
              PhysicsWorld* world) {
    // A set link means the component is already registered; a second entry would leave the first
    // one with no component pointing at it.
    if (component.Link().Get())
        return;
    auto entry = std::make_unique<Entry>();
    (*entry).*member = &component;
    entry->id = component.Id();
    entry->world = world;
    component.Link().Set(entry.get());
    entries.push_back(std::move(entry));
}

}  // namespace

void PhysicsWorld::Register(Collider& collider) {
    // Has to be tested here as well as in AddEntry: if nothing were added, back() below would be
    // some other collider's entry.
    if (collider.Link().Get())
        return;
    AddEntry(mImpl->colliders, collider, &ColliderEntry::collider, this);
    ColliderEntry& entry = *mImpl->colliders.back();
    // Numbers grow in registration order, and SyncIn sorts moved colliders by them.
    entry.sequence = mImpl->nextColliderSequence++;
    entry.Watch(collider.GetTransform(), &mImpl->movedColliders);
    mImpl->topologyDirty = true;
}

void PhysicsWorld::Unregister(Collider& collider) {
    ColliderEntry* entry = collider.Link().Get();
    if (!entry)
        return;
    mImpl->LeaveCompound(*entry);
    mImpl->DropObject(*entry);
    collider.Link().Set(nullptr);
    // Its shape may still be a child of a body that is rebuilt at the next sync.
    if (entry->shape)
        mImpl->retiredShapes.push_back(std::move(entry->shape));
    // This destroys the entry, so it comes after everything that reads it; `entry` must not be
    // used past this point.
    std::erase_if(mImpl->colliders, [&](const auto& e) { return e.get() == entry; });
    mImpl->topologyDirty = true;
}

void PhysicsWorld::Register(Rigidbody& body) {
    AddEntry(mImpl->bodies, body, &BodyEntry::body, this);
    mImpl->topologyDirty = true;
}

void PhysicsWorld::Unregister(Rigidbody& body) {
    BodyEntry* entry = body.Link().Get();
    if (!entry)
        return;
    // Saved while the Bullet body is still in the world, so that the component keeps its last
    // velocities.
    if (entry->inWorld) {
        body.StoreVelocities(ToGlm(entry->rigid->getLinearVelocity()),
                             ToGlm(entry->rigid->getAngularVelocity()));
    }
    mImpl->TakeOutOfWorld(*entry);
    // The colliders outlive the body's entry, so their pointers to it are cleared before it is
    // destroyed.
    for (ColliderEntry* child : entry->children) {
        child->compoundOf = nullptr;
        child->childIndex = -1;
    }
    for (auto& collider : mImpl->colliders) {
        // Colliders attached as separate objects lose those objects too; the rebuild requested
        // below finds them a new place.
        if (collider->attachedTo == entry)
            mImpl->DropObject(*collider);
    }
    body.Link().Set(nullptr);
    if (entry->compound)
        mImpl->retiredCompounds.push_back(std::move(entry->compound));
    std::erase_if(mImpl->bodies, [&](const auto& e) { return e.get() == entry; });
    mImpl->topologyDirty = true;
}

void PhysicsWorld::ShapeChanged(Collider& collider) {
    if (ColliderEntry* entry = collider.Link().Get()) {
        entry->shapeDirty = true;
        mImpl->topologyDirty = true;
    }
}

void PhysicsWorld::BodyChanged(Rigidbody& body) {
    if (BodyEntry* entry = body.Link().Get()) {
        entry->dirty = true;
        // A kinematic switch may change how a child mesh can be used.
        for (ColliderEntry* child : entry->children)
            child->shapeDirty = true;
        mImpl->topologyDirty = true;
    }
}

}  // namespace engine
