#include "engine/physics/simulation_world.h"

namespace engine::detail {

void SimulationWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* object = m_collisionObjects[i];
        // A body of no mass (kinematic) is flagged static too, but moves: only plain collision
        // objects the engine placed as static stay where they are.
        const int flags = object->getCollisionFlags();
        const bool fixed = object->getInternalType() == btCollisionObject::CO_COLLISION_OBJECT &&
                           (flags & btCollisionObject::CF_STATIC_OBJECT) &&
                           !(flags & btCollisionObject::CF_KINEMATIC_OBJECT);
        if (!fixed && (m_forceUpdateAllAabbs || object->isActive()))
            updateSingleAabb(object);
    }
}

}  // namespace engine::detail
