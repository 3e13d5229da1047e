#pragma once

#include <glm/glm.hpp>

namespace engine {

class Collider;

/// One point of a contact between two colliders, as seen from the object receiving the handler.
struct ContactPoint {
    /// World position, midway between the two touching surfaces.
    glm::vec3 point{0.0f};
    /// World unit normal pointing from the other collider towards this one.
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    /// Distance between the surfaces; negative while they overlap.
    float separation = 0.0f;
    /// This object's collider and the other one; valid during the handler call.
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

}  // namespace engine
