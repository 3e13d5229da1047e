/*
 * Keeps a cached list of the objects that are not fixed and runs the bounds and kinematic-state
 * passes over it instead of over the world's whole array. The add and remove overrides call
 * Bullet's own version first and then mark the list stale, and the next MovingObjects call
 * rebuilds it. Between those calls a change to an object's flags does not move it in or out of the
 * list.
 */
#include "engine/physics/simulation_world.h"

#include <new>

#include "engine/physics/moving_islands.h"

namespace engine::detail {

SimulationWorld::SimulationWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                 btConstraintSolver* solver, btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration) {
    // The world owns its island manager and frees it through the virtual destructor, from Bullet's
    // aligned memory, as it made the one replaced here.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    void* memory = btAlignedAlloc(sizeof(MovingIslands), 16);
    m_islandManager = new (memory) MovingIslands(*this);
    // Makes the base destructor destroy and free the replacement as well.
    m_ownsIslandManager = true;
}

bool SimulationWorld::Fixed(const btCollisionObject& object) {
    const int flags = object.getCollisionFlags();
    // The exact type test keeps bodies out, since a rigid body has its own type value even when
    // flagged static. An object flagged both static and kinematic is not fixed either.
    return object.getInternalType() == btCollisionObject::CO_COLLISION_OBJECT &&
           (flags & btCollisionObject::CF_STATIC_OBJECT) && !(flags & btCollisionObject::CF_KINEMATIC_OBJECT);
}

const std::vector<btCollisionObject*>& SimulationWorld::MovingObjects() {
    if (mMovingStale) {
        mMovingStale = false;
        mMoving.clear();
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* object = m_collisionObjects[i];
            if (!Fixed(*object)) {
                mMoving.push_back(object);
            }
        }
    }
    return mMoving;
}

void SimulationWorld::updateAabbs() {
    for (btCollisionObject* object : MovingObjects()) {
        // The force flag brings in sleeping objects, but never fixed ones, as they are not in the
        // list.
        if (m_forceUpdateAllAabbs || object->isActive()) {
            updateSingleAabb(object);
        }
    }
}

void SimulationWorld::saveKinematicState(btScalar timeStep) {
    // Bullet's pass over every object, where only rigid bodies (never fixed) take part.
    for (btCollisionObject* object : MovingObjects()) {
        btRigidBody* body = btRigidBody::upcast(object);
        if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) {
            body->saveKinematicState(timeStep);
        }
    }
}

void SimulationWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    mMovingStale = true;
    // The flags are read at this moment, so an object must be flagged static before it is added to
    // get these marks.
    if (Fixed(*object)) {
        // The marks Bullet's island passes give a fixed object at every step.
        object->setIslandTag(-1);
        object->setCompanionId(-2);
        object->setHitFraction(btScalar(1.));
    }
}

void SimulationWorld::removeCollisionObject(btCollisionObject* object) {
    btDiscreteDynamicsWorld::removeCollisionObject(object);
    mMovingStale = true;
}

void SimulationWorld::addRigidBody(btRigidBody* body) {
    btDiscreteDynamicsWorld::addRigidBody(body);
    mMovingStale = true;
}

void SimulationWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    mMovingStale = true;
}

void SimulationWorld::removeRigidBody(btRigidBody* body) {
    btDiscreteDynamicsWorld::removeRigidBody(body);
    // Without this the list would keep a pointer to a body its owner may since have deleted.
    mMovingStale = true;
}

}  // namespace engine::detail
