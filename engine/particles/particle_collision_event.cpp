/*
 * Leads from a recorded hit to the object struck, tolerating a collider destroyed since.
 */
#include "engine/particles/particle_collision_event.h"

#include "engine/physics/collider.h"

namespace engine {

GameObject* ParticleCollisionEvent::GetGameObject() const {
    Collider* collider = colliderComponent.Get();
    return collider ? collider->GetGameObject() : nullptr;
}

}  // namespace engine
