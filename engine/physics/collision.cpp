/*
 * Finds the object and transform behind a contact or ray hit through its collider reference on
 * each call instead of storing them, so a collider that is gone or has no owner gives null, not a
 * stale pointer.
 */
#include "engine/physics/collision.h"

#include "engine/physics/collider.h"
#include "engine/physics/raycast_hit.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace {

GameObject* ObjectOf(const Ref<Collider>& collider) {
    Collider* c = collider.Get();
    return c ? c->GetGameObject() : nullptr;
}

}  // namespace

GameObject* Collision::GetGameObject() const {
    return ObjectOf(collider);
}

Transform* Collision::GetTransform() const {
    GameObject* object = ObjectOf(collider);
    return object ? object->GetTransform() : nullptr;
}

RaycastHit::operator bool() const {
    return static_cast<bool>(collider);
}

GameObject* RaycastHit::GetGameObject() const {
    return ObjectOf(collider);
}

Transform* RaycastHit::GetTransform() const {
    GameObject* object = ObjectOf(collider);
    return object ? object->GetTransform() : nullptr;
}

}  // namespace engine
