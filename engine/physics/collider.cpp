/*
 * Links a collider's settings to the physics world that simulates it. Enabling registers the
 * collider with a world if there is one, and disabling removes it. Changes in between go through
 * the link to that world. While the link is empty, a setter only stores its value, which is read
 * when a shape is next built.
 */
#include "engine/physics/collider.h"

#include <algorithm>

#include "engine/physics/physics_entries.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {

namespace detail {
BuiltShape::~BuiltShape() {
    // The shape points into the mesh data: it goes first.
    shape.reset();
    meshInterface.reset();
}
}  // namespace detail

// Destruction can come while the collider is still registered, so the entry is removed here too.
Collider::~Collider() {
    if (detail::ColliderEntry* entry = mLink.Get())
        entry->world->Unregister(*this);
}

// An unchanged value returns early and so avoids a needless rebuild.
void Collider::SetIsTrigger(bool isTrigger) {
    if (mIsTrigger != isTrigger) {
        mIsTrigger = isTrigger;
        ShapeChanged();
    }
}

void Collider::SetCenter(const glm::vec3& center) {
    if (mCenter != center) {
        mCenter = center;
        ShapeChanged();
    }
}

void Collider::SetFriction(float friction) {
    mFriction = std::max(0.0f, friction);
    ShapeChanged();
}

void Collider::SetBounciness(float bounciness) {
    mBounciness = std::clamp(bounciness, 0.0f, 1.0f);
    ShapeChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
    GameObject* owner = GetGameObject();
    return owner ? owner->GetComponentInParent<Rigidbody>() : nullptr;
}

void Collider::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::For(*this))
        world->Register(*this);
}

void Collider::OnDisable() {
    if (detail::ColliderEntry* entry = mLink.Get())
        entry->world->Unregister(*this);
}

void Collider::ShapeChanged() {
    if (detail::ColliderEntry* entry = mLink.Get())
        entry->world->ShapeChanged(*this);
}

}  // namespace engine
