#pragma once

#include <glm/glm.hpp>

#include "engine/core/ref.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

/// Result of a ray cast. An empty hit (no collider) is what a miss leaves behind.
struct RaycastHit {
    glm::vec3 point{0.0f};
    /// World unit normal of the surface hit, facing the ray's origin.
    glm::vec3 normal{0.0f};
    /// Distance from the ray's origin to the point.
    float distance = 0.0f;
    /// Index of the triangle hit on a (non-convex) mesh collider, else -1.
    int triangleIndex = -1;
    /// Barycentric coordinates of the point in that triangle (weights of its first, second, third
    /// vertex); zero when no triangle was hit.
    glm::vec3 barycentricCoordinate{0.0f};
    /// The mesh's first texture coordinates interpolated at the point; (0, 0) on other colliders and
    /// on meshes without texture coordinates.
    glm::vec2 textureCoord{0.0f};
    /// The collider hit and its body (absent for a static collider).
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;

    /// True when this holds a hit whose collider still exists.
    explicit operator bool() const;
    /// The hit collider's object and transform; null when absent.
    GameObject* GetGameObject() const;
    Transform* GetTransform() const;
};

}  // namespace engine
