/*
 * Numbers the objects the solver may move, lets Bullet join overlapping ones into islands, and
 * then writes each object's island tag back. The first pass must come before the second: both
 * count the objects that are neither static nor kinematic in the same order, and that count is the
 * object's element in the union-find.
 */
#include "engine/physics/moving_islands.h"

#include "engine/physics/simulation_world.h"

namespace engine::detail {

void MovingIslands::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
    int index = 0;
    for (btCollisionObject* object : mWorld.MovingObjects()) {
        if (!object->isStaticOrKinematicObject()) {
            object->setIslandTag(index++);
        }
        object->setCompanionId(-1);
        object->setHitFraction(btScalar(1.));
    }
    initUnionFind(index);
    findUnions(dispatcher, world);
}

void MovingIslands::storeIslandActivationState(btCollisionWorld*) {
    int index = 0;
    for (btCollisionObject* object : mWorld.MovingObjects()) {
        if (!object->isStaticOrKinematicObject()) {
            object->setIslandTag(getUnionFind().find(index));
            // Where the object stands in the world's array, as the island builder reads it.
            getUnionFind().getElement(index).m_sz = object->getWorldArrayIndex();
            object->setCompanionId(-1);
            // Advanced for these objects only, as in the first pass; counting kinematic ones too
            // would shift every later lookup.
            ++index;
        } else {
            object->setIslandTag(-1);
            object->setCompanionId(-2);
        }
    }
}

}  // namespace engine::detail
