/*
 * Turns broadphase pairs away before contacts are worked out for them: objects without an owner,
 * two parts of one body, layers that ignore each other, and pairs in which nothing could respond.
 * The trigger test comes before the dynamic one, so a trigger needs only some body on either side,
 * kinematic or not.
 */
#include "engine/physics/pair_filter.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_entries.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"

namespace engine::detail {

namespace {

// The body a collision object moves with, if any.
BodyEntry* BodyOf(const Owner& owner) {
    return owner.body ? owner.body : owner.collider->attachedTo;
}

int LayerOf(const Owner& owner) {
    const Component* c = owner.body ? static_cast<const Component*>(owner.body->body)
                                    : static_cast<const Component*>(owner.collider->collider);
    return c->GetGameObject()->Layer();
}

}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    Owner* a = OwnerOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    Owner* b = OwnerOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b)
        return false;
    BodyEntry* bodyA = BodyOf(*a);
    BodyEntry* bodyB = BodyOf(*b);
    // Two colliders without a body also compare equal, hence the null test first.
    if (bodyA && bodyA == bodyB)
        return false;
    if (Physics::GetIgnoreLayerCollision(LayerOf(*a), LayerOf(*b)))
        return false;
    bool triggerA = a->collider && a->collider->isTrigger;
    bool triggerB = b->collider && b->collider->isTrigger;
    if (triggerA || triggerB)
        return bodyA || bodyB;
    // A kinematic body against a static collider or another kinematic body ends up false here.
    bool dynamicA = a->body && !a->body->kinematic;
    bool dynamicB = b->body && !b->body->kinematic;
    return dynamicA || dynamicB;
}

}  // namespace engine::detail
