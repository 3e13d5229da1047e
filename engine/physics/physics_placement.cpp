/*
 * Brings Bullet's objects in line with the registered components. Rebuild first places the
 * colliders: solid ones with a body join its children, the others get a collision object of their
 * own. It then builds the bodies that are dirty or out of the world. The order matters, because
 * placing a collider is what marks its body dirty. Replaced shapes and compounds wait in the
 * retired lists until the end, as Bullet objects may point to them until then.
 */
#include "engine/physics/physics_world_impl.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"

namespace engine {

using detail::BodyEntry;
using detail::ColliderEntry;
using detail::Owner;
using detail::ToBt;

namespace {

// Resting bodies sleep below these speeds (m/s, rad/s) after a while.
constexpr float kSleepLinear = 0.05f;
constexpr float kSleepAngular = 0.05f;

}  // namespace

// Does nothing for a body already out, so several colliders of one body can call it in turn.
// Rebuild puts the body back, since it builds whatever is not in the world.
void PhysicsWorld::Impl::TakeOutOfWorld(BodyEntry& body) {
    if (body.inWorld) {
        world.removeRigidBody(body.rigid.get());
        body.inWorld = false;
    }
}

void PhysicsWorld::Impl::DropObject(ColliderEntry& entry) {
    if (entry.object) {
        // The world holds a raw pointer, so the object must leave it before it is freed.
        world.removeCollisionObject(entry.object.get());
        entry.object.reset();
    }
    entry.attachedTo = nullptr;
}

void PhysicsWorld::Impl::LeaveCompound(ColliderEntry& entry) {
    if (BodyEntry* body = entry.compoundOf) {
        // The compound still contains this collider's shape until BuildBody replaces it, so the
        // body stays out of the world in the meantime.
        TakeOutOfWorld(*body);
        std::erase(body->children, &entry);
        body->dirty = true;
    }
    entry.compoundOf = nullptr;
    entry.childIndex = -1;
}

// The collider's place in the world as its components say it should be.
PhysicsWorld::Impl::Placement PhysicsWorld::Impl::Wanted(const ColliderEntry& entry) const {
    Placement p;
    Rigidbody* rb = entry.collider->AttachedRigidbody();
    BodyEntry* body = rb ? rb->Link().Get() : nullptr;
    if (rb && !body)
        return p;  // its body is disabled: so is the collider
    p.simulated = true;
    // A trigger keeps its own object even on a body, since the no-contact flag applies to a whole
    // object. A solid collider without a body also takes the else branch, with a null attached,
    // which makes it static.
    if (body && !entry.collider->IsTrigger())
        p.compound = body;
    else
        p.attached = body;
    return p;
}

void PhysicsWorld::Impl::CreateObject(ColliderEntry& entry, BodyEntry* attached) {
    Collider& c = *entry.collider;
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(entry.shape->shape.get());
    // An object attached to a body is kinematic: the solver does not push it, and it is kept from
    // sleeping below.
    int flags = attached ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.IsTrigger())
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object->setCollisionFlags(flags);
    if (attached)
        object->setActivationState(DISABLE_DEACTIVATION);
    object->setFriction(c.Friction());
    object->setRestitution(c.Bounciness());
    Transform* t = c.GetTransform();
    entry.lastPosition = t->Position();
    entry.lastRotation = t->Rotation();
    object->setWorldTransform(ToBt(t->TransformPoint(c.Center()), entry.lastRotation));
    // The pair filter rejects objects without an owner, so the pointer has to be set before the
    // broadphase first sees this one.
    entry.owner = Owner{nullptr, &entry};
    object->setUserPointer(&entry.owner);
    world.addCollisionObject(object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // The step leaves a static object's bounds alone (SimulationWorld): give them the contact
    // margin the step would have added.
    if (!attached)
        world.updateSingleAabb(object.get());
    entry.object = std::move(object);
    entry.attachedTo = attached;
}

void PhysicsWorld::Impl::PlaceCollider(ColliderEntry& entry) {
    Placement want = Wanted(entry);
    bool trigger = entry.collider->IsTrigger();
    bool placed = entry.compoundOf || entry.object;
    // Compares what is there with what is wanted. A collider that has nothing placed because its
    // body is disabled matches too, and is left alone.
    bool same = placed == (want.simulated && entry.shape) && entry.compoundOf == want.compound &&
                entry.attachedTo == want.attached && entry.isTrigger == trigger;
    if (same && !entry.shapeDirty)
        return;
    LeaveCompound(entry);
    DropObject(entry);
    entry.isTrigger = trigger;
    if (entry.shapeDirty) {
        // A compound may still point to the old shape, so it is kept until Rebuild has replaced
        // that compound.
        if (entry.shape)
            retiredShapes.push_back(std::move(entry.shape));
        entry.builtScale = entry.collider->GetTransform()->LossyScale();
        entry.shape = entry.collider->BuildShape(entry.builtScale);
        entry.shapeDirty = false;
    }
    if (!want.simulated || !entry.shape)
        return;
    if (want.compound && entry.shape->concave && !want.compound->body->IsKinematic()) {
        if (!entry.warnedConcave) {
            Log::Warning("mesh collider of '" + entry.collider->GetGameObject()->Name() +
                         "' is not convex but its body is dynamic: its convex hull is used");
            entry.warnedConcave = true;
        }
        retiredShapes.push_back(std::move(entry.shape));
        // Reads the vertices of the mesh shape just retired, so it must come after that push.
        entry.shape = detail::BuildHull(retiredShapes.back()->positions);
    }
    if (want.compound) {
        TakeOutOfWorld(*want.compound);
        want.compound->children.push_back(&entry);
        want.compound->dirty = true;
        entry.compoundOf = want.compound;
    } else {
        CreateObject(entry, want.attached);
    }
}

// The compound is made anew each time, but the rigid body is kept once made, so a dynamic one
// carries its velocity through a rebuild. It leaves the world while shape, mass and flags change,
// because Bullet sorts a body by them when it is added.
void PhysicsWorld::Impl::BuildBody(BodyEntry& entry) {
    Rigidbody& rb = *entry.body;
    Transform* t = rb.GetTransform();
    TakeOutOfWorld(entry);
    glm::vec3 position = t->Position();
    glm::quat rotation = t->Rotation();
    glm::quat toLocal = glm::inverse(rotation);

    // Children in the body's frame (the object's pose without scale).
    struct Child {
        ColliderEntry* entry;
        glm::vec3 position;
        glm::quat rotation;
    };
    std::vector<Child> children;
    float volume = 0.0f;
    glm::vec3 weighted(0.0f);
    float friction = 0.0f, restitution = 0.0f;
    for (ColliderEntry* child : entry.children) {
        Collider& c = *child->collider;
        Transform* ct = c.GetTransform();
        glm::vec3 p = toLocal * (ct->TransformPoint(c.Center()) - position);
        glm::quat r = toLocal * ct->Rotation();
        children.push_back({child, p, r});
        volume += child->shape->volume;
        // Centroids are averaged by volume: volumes 1 and 3 centred at x = 0 and x = 4 give 12 / 4
        // = 3. With no volume at all, the centre falls on the object's origin.
        weighted += (p + r * child->shape->centroid) * child->shape->volume;
        friction += c.Friction();
        restitution += c.Bounciness();
    }
    glm::vec3 scale = t->LossyScale();
    if (rb.HasCustomCenterOfMass())
        entry.centerOfMass = rb.CenterOfMass() * scale;
    else
        entry.centerOfMass = volume > 0.0f ? weighted / volume : glm::vec3(0.0f);

    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(children.size()));
    for (size_t i = 0; i < children.size(); ++i) {
        // Must equal the position in children, by which contacts find their collider.
        children[i].entry->childIndex = static_cast<int>(i);
        // Bullet takes a body's origin as its centre of mass, so the shapes are shifted back by
        // the centre here and the body's pose is moved forward by it below.
        compound->addChildShape(ToBt(children[i].position - entry.centerOfMass, children[i].rotation),
                                children[i].entry->shape->shape.get());
    }
    entry.kinematic = rb.IsKinematic();
    // Bullet takes zero mass as immovable by forces.
    float mass = entry.kinematic ? 0.0f : rb.Mass();
    btVector3 inertia(0, 0, 0);
    if (!entry.kinematic) {
        if (children.empty())
            inertia = btVector3(1, 1, 1) * (mass / 6.0f);
        else
            compound->calculateLocalInertia(mass, inertia);
    }
    btCollisionShape* shape = children.empty() ? static_cast<btCollisionShape*>(&emptyShape) : compound.get();
    if (!entry.rigid) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        entry.rigid = std::make_unique<btRigidBody>(info);
        entry.rigid->setLinearVelocity(ToBt(rb.Velocity()));
        entry.rigid->setAngularVelocity(ToBt(rb.AngularVelocity()));
    } else {
        entry.rigid->setCollisionShape(shape);
        entry.rigid->setMassProps(mass, inertia);
    }
    if (entry.compound)
        retiredCompounds.push_back(std::move(entry.compound));
    entry.compound = std::move(compound);

    btRigidBody& body = *entry.rigid;
    // Has to be set before addRigidBody, which otherwise gives the body the world's gravity.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setDamping(0.0f, 0.0f);
    body.setSleepingThresholds(kSleepLinear, kSleepAngular);
    if (!children.empty()) {
        // The mean over the children: 0.2 and 0.6 give 0.4. A body without children keeps the
        // values it had.
        body.setFriction(friction / float(children.size()));
        body.setRestitution(restitution / float(children.size()));
    }
    // The rigid body is reused when it changes between kinematic and dynamic, so the old flag is
    // cleared before the choice.
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (entry.kinematic) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(flags);
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
        // Fast small bodies would pass through thin ground in one step.
        btVector3 low, high;
        shape->getAabb(btTransform::getIdentity(), low, high);
        btVector3 size = high - low;
        // With a smallest side of 0.4, swept tests begin once a step moves the body more than 0.2,
        // using a sphere of radius 0.08. The lower limit of 0.01 keeps the threshold above zero,
        // which Bullet reads as no swept tests.
        float smallest = std::max(0.01f, std::min({size.x(), size.y(), size.z()}));
        body.setCcdMotionThreshold(smallest * 0.5f);
        body.setCcdSweptSphereRadius(smallest * 0.2f);
    }
    body.updateInertiaTensor();
    btTransform pose = ToBt(position + rotation * entry.centerOfMass, rotation);
    body.setCenterOfMassTransform(pose);
    // Must follow the line above, which for a kinematic body stores the previous pose here; Bullet
    // would then work out a velocity from the jump.
    body.setInterpolationWorldTransform(pose);
    entry.lastPosition = position;
    entry.lastRotation = rotation;
    entry.owner = Owner{&entry, nullptr};
    body.setUserPointer(&entry.owner);
    world.addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    entry.inWorld = true;
    entry.dirty = false;
}

void PhysicsWorld::Impl::Rebuild() {
    if (!topologyDirty)
        return;
    topologyDirty = false;
    for (auto& entry : colliders)
        PlaceCollider(*entry);
    for (auto& entry : bodies) {
        // Includes bodies that PlaceCollider took out of the world in the loop above.
        if (entry->dirty || !entry->inWorld)
            BuildBody(*entry);
    }
    // Not earlier: until the bodies are rebuilt, they point to old compounds, and those to old
    // shapes.
    retiredShapes.clear();
    retiredCompounds.clear();
}

}  // namespace engine
