#pragma once

#include <glm/glm.hpp>

#include "engine/core/ref.h"
#include "engine/physics/collider.h"

namespace engine {

class Collider;
class GameObject;

/// One particle hitting a collider during a simulation step of a ParticleSystem.
struct ParticleCollisionEvent {
    /// World point where the particle's path met the collider's surface.
    glm::vec3 intersection{0.0f};
    /// World unit normal of the surface there, facing the particle.
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    /// The particle's velocity just before the hit.
    glm::vec3 velocity{0.0f};
    /// The collider hit; absent once it is destroyed.
    Ref<Collider> colliderComponent;

    /// The hit collider's object; null once it is destroyed.
    GameObject* GetGameObject() const;
};

}  // namespace engine
