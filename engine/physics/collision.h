#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ref.h"
#include "engine/physics/contact_point.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

/// What OnCollisionEnter and OnCollisionStay receive: the other collider of one touching pair of
/// colliders and the contact points of this physics step, in the order the solver reports them.
struct Collision {
    /// The other collider; absent once it is destroyed.
    Ref<Collider> collider;
    /// The body the other collider belongs to; absent for a static collider.
    Ref<Rigidbody> rigidbody;
    /// Velocity of the other body minus this one's, taken before the step that made the contact.
    glm::vec3 relativeVelocity{0.0f};
    /// Total impulse the solver applied over the contact points this step (N·s, length only).
    float impulse = 0.0f;
    /// Contact points, never empty when a handler receives the collision.
    std::vector<ContactPoint> contacts;

    /// The other collider's object and transform; null once it is destroyed.
    GameObject* GetGameObject() const;
    Transform* GetTransform() const;
};

}  // namespace engine
