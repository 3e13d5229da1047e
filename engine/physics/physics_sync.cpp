/*
 * Carries state between the components and Bullet on either side of a simulation step. SyncIn runs
 * before it and takes in transforms, move targets, forces, gravity and drag; SyncOut runs after it
 * and writes the poses and velocities of dynamic bodies back. Both keep the last pose they
 * exchanged with a transform in lastPosition and lastRotation, which is how SyncIn tells an
 * outside move from the simulation's own. A scale change can't be taken in as a pose, so SyncIn
 * marks the shape dirty and leaves it to a Rebuild before the step.
 */
#include "engine/physics/physics_world_impl.h"

#include <algorithm>

#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using detail::ColliderEntry;
using detail::ToBt;
using detail::ToGlm;

void PhysicsWorld::Impl::SyncIn(float dt) {
    glm::vec3 gravity = Physics::Gravity();
    world.setGravity(ToBt(gravity));
    for (auto& entry : bodies) {
        if (!entry->inWorld)
            continue;
        Rigidbody& rb = *entry->body;
        btRigidBody& body = *entry->rigid;
        Transform* t = rb.GetTransform();
        glm::vec3 position = t->Position();
        glm::quat rotation = t->Rotation();
        // Compared exactly, which works because the stored pose was read back from the transform
        // after the last write. Decided before TakeMoveTarget, which can replace both values with
        // the target.
        bool moved = position != entry->lastPosition || rotation != entry->lastRotation;
        bool hasTarget = rb.TakeMoveTarget(position, rotation);
        if (entry->kinematic) {
            if (hasTarget) {
                // Reached during the step; the transform follows after it.
                body.setWorldTransform(ToBt(position + rotation * entry->centerOfMass, rotation));
                entry->lastPosition = position;
                entry->lastRotation = rotation;
                t->SetPositionAndRotation(position, rotation);
                // Read back, since the transform may return slightly different numbers than it was
                // given, and the next sync would take that for a move.
                entry->lastPosition = t->Position();
                entry->lastRotation = t->Rotation();
            } else if (moved) {
                body.setWorldTransform(ToBt(position + rotation * entry->centerOfMass, rotation));
                entry->lastPosition = position;
                entry->lastRotation = rotation;
            }
            // Forces don't act on a kinematic body; left pending, they would pile up and act all
            // at once when it turns dynamic.
            rb.ClearPendingForces();
            entry->preStepVelocity = ToGlm(body.getLinearVelocity());
            continue;
        }
        if (moved || hasTarget) {
            btTransform pose = ToBt(position + rotation * entry->centerOfMass, rotation);
            body.setCenterOfMassTransform(pose);
            body.setInterpolationWorldTransform(pose);
            // A sleeping body would otherwise stay asleep at its new pose, even in mid-air.
            body.activate(true);
        }
        glm::vec3 force = rb.PendingForce();
        glm::vec3 torque = rb.PendingTorque();
        rb.ClearPendingForces();
        // Only a real force wakes the body; waking it on every step would never let it sleep.
        if (force != glm::vec3(0.0f) || torque != glm::vec3(0.0f)) {
            body.applyCentralForce(ToBt(force));
            body.applyTorque(ToBt(torque));
            body.activate(true);
        }
        // Set per body after the world's gravity, so that a body with UseGravity off gets zero.
        body.setGravity(ToBt(rb.UseGravity() ? gravity : glm::vec3(0.0f)));
        if (body.isActive()) {
            // Per-step damping as game engines apply it.
            body.setLinearVelocity(body.getLinearVelocity() * (1.0f / (1.0f + dt * rb.Drag())));
            body.setAngularVelocity(body.getAngularVelocity() * (1.0f / (1.0f + dt * rb.AngularDrag())));
        }
        entry->preStepVelocity = ToGlm(body.getLinearVelocity());
    }
    // Only the colliders whose transform moved, in the order of the world's list.
    movedScratch.swap(movedColliders);
    movedColliders.clear();
    std::sort(movedScratch.begin(), movedScratch.end(), [](const PoseFlag* a, const PoseFlag* b) {
        return static_cast<const ColliderEntry*>(a)->sequence <
               static_cast<const ColliderEntry*>(b)->sequence;
    });
    for (PoseFlag* flag : movedScratch) {
        auto* entry = static_cast<ColliderEntry*>(flag);
        // Lowered before the early exits below, so that each flag taken off the list can be raised
        // again by a later move.
        entry->Lower();
        Transform* t = entry->Watched();
        if (!t)
            continue;
        // The shape was built for builtScale, so a new scale needs a new shape. The pose is left
        // alone here, as the collider has to be placed again anyway.
        if (t->LossyScale() != entry->builtScale) {
            entry->shapeDirty = true;
            topologyDirty = true;
            continue;
        }
        // A collider with no object of its own has nothing to move here.
        if (!entry->object)
            continue;
        glm::vec3 position = t->Position();
        glm::quat rotation = t->Rotation();
        if (position == entry->lastPosition && rotation == entry->lastRotation)
            continue;
        entry->lastPosition = position;
        entry->lastRotation = rotation;
        // The centre goes through the whole transform, so the collider's offset is scaled and
        // rotated along with it.
        entry->object->setWorldTransform(ToBt(t->TransformPoint(entry->collider->Center()), rotation));
        // Without this the broad phase would look for the object in its old box.
        world.updateSingleAabb(entry->object.get());
    }
    movedScratch.clear();
}

void PhysicsWorld::Impl::SyncOut() {
    for (auto& entry : bodies) {
        if (entry->kinematic || !entry->inWorld)
            continue;
        Rigidbody& rb = *entry->body;
        btRigidBody& body = *entry->rigid;
        btVector3 spin = body.getAngularVelocity();
        float limit = rb.MaxAngularVelocity();
        // Scales the spin down to the limit and keeps its axis: a spin of 10 with a limit of 7 is
        // multiplied by 0.7.
        if (spin.length() > limit)
            body.setAngularVelocity(spin * (limit / spin.length()));
        const btTransform& pose = body.getWorldTransform();
        glm::quat rotation = glm::normalize(ToGlm(pose.getRotation()));
        // The reverse of the offset in SyncIn: a body at height 1.5 with its centre 0.5 up puts
        // the transform at 1.
        glm::vec3 position = ToGlm(pose.getOrigin()) - rotation * entry->centerOfMass;
        Transform* t = rb.GetTransform();
        t->SetPositionAndRotation(position, rotation);
        entry->lastPosition = t->Position();
        entry->lastRotation = t->Rotation();
        // Stored after the clamp, so the component reports the limited spin.
        rb.StoreVelocities(ToGlm(body.getLinearVelocity()), ToGlm(body.getAngularVelocity()));
    }
}

}  // namespace engine
