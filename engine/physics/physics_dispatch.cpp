/*
 * Hands gathered events to the behaviours on both sides, once for each side with self and other
 * exchanged. Events hold ids, not pointers, and these are resolved anew for each side, because a
 * handler called earlier may have destroyed or disabled something. A side is skipped when either
 * collider no longer resolves or is not enabled, and receivers are tested again before each call.
 */
#include "engine/physics/physics_world_impl.h"

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"

namespace engine {

using detail::PairRecord;
using detail::PendingEvent;

namespace {

// Null for a null id and, through the dynamic_cast, for an object of another type; callers must
// test the result.
template <class T>
T* Resolve(ObjectId id) {
    return id.IsNull() ? nullptr : dynamic_cast<T*>(Object::Resolve(id));
}

bool Receives(const GameObject* object) {
    return object && object->IsAlive() && object->ActiveInHierarchy();
}

// Calls a handler on every woken behaviour of the collider's object and of its body's object.
template <class Fn>
void Deliver(Collider& self, Rigidbody* body, Fn&& call) {
    GameObject* own = self.GetGameObject();
    GameObject* bodyObject = body ? body->GetGameObject() : nullptr;
    // When the body sits on the collider's own object the second slot is null, so its handlers run
    // once, not twice.
    for (GameObject* object : {own, bodyObject == own ? nullptr : bodyObject}) {
        if (!Receives(object))
            continue;
        for (Behaviour* behaviour : object->Behaviours()) {
            // Tested for each behaviour, since the handler before it may have ended the collider
            // or switched the object off.
            if (behaviour->IsAlive() && behaviour->Awoken() && Receives(object) && self.IsAlive())
                call(*behaviour);
        }
    }
}

}  // namespace

void PhysicsWorld::Impl::Dispatch(const std::vector<PendingEvent>& events) {
    for (const PendingEvent& event : events) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = Resolve<Collider>(side == 0 ? event.colliderA : event.colliderB);
            Collider* other = Resolve<Collider>(side == 0 ? event.colliderB : event.colliderA);
            if (!self || !other || !self->IsActiveAndEnabled() || !other->IsActiveAndEnabled())
                continue;
            Rigidbody* selfBody = Resolve<Rigidbody>(side == 0 ? event.bodyA : event.bodyB);
            Rigidbody* otherBody = Resolve<Rigidbody>(side == 0 ? event.bodyB : event.bodyA);
            if (event.trigger) {
                Deliver(*self, selfBody, [&](Behaviour& b) {
                    // The handler takes a reference, and an earlier one on this side may have
                    // destroyed the other collider.
                    if (other->IsAlive())
                        b.OnTriggerEnter(*other);
                });
                continue;
            }
            Collision collision;
            collision.collider = other;
            collision.rigidbody = otherBody;
            // The other side's velocity as seen from self: with A at 5 and B at 2 along x, side 0
            // gets -3 and side 1 gets 3.
            collision.relativeVelocity =
                side == 0 ? event.velocityB - event.velocityA : event.velocityA - event.velocityB;
            collision.impulse = event.impulse;
            collision.contacts.reserve(event.points.size());
            for (const PairRecord::Point& p : event.points) {
                ContactPoint contact;
                contact.point = p.point;
                // Each side gets the normal that points towards itself.
                contact.normal = side == 0 ? p.normalTowardsA : -p.normalTowardsA;
                contact.separation = p.separation;
                contact.thisCollider = self;
                contact.otherCollider = other;
                collision.contacts.push_back(contact);
            }
            Deliver(*self, selfBody, [&](Behaviour& b) {
                if (event.enter)
                    b.OnCollisionEnter(collision);
                else
                    b.OnCollisionStay(collision);
            });
        }
    }
}

}  // namespace engine
