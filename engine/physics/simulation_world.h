#pragma once

#include <vector>

#include <btBulletDynamicsCommon.h>

namespace engine::detail {

/// Bullet's dynamics world, except that a step does nothing for the collision objects the engine
/// placed as fixed (static, not kinematic, not a body). Bullet's step visits every object several
/// times (bounds, kinematic state, islands), which for a level of hundreds of obstacles that never
/// move was most of a step. A fixed object's bounds are set when it is placed and whenever the sync
/// moves it (updateSingleAabb), as a moved dynamic body's are; its island marks are given once,
/// when it joins the world (see MovingIslands). Every other object gets Bullet's own passes, in the
/// world's order.
class SimulationWorld : public btDiscreteDynamicsWorld {
public:
    SimulationWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                    btCollisionConfiguration* configuration);

    void updateAabbs() override;
    void saveKinematicState(btScalar timeStep) override;
    void addCollisionObject(btCollisionObject* object, int group = btBroadphaseProxy::StaticFilter,
                            int mask = btBroadphaseProxy::AllFilter ^
                                       btBroadphaseProxy::StaticFilter) override;
    void removeCollisionObject(btCollisionObject* object) override;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;

    /// The objects a step works on, in the order of the world's array.
    const std::vector<btCollisionObject*>& MovingObjects();

    /// Whether the step leaves this object alone: one the engine placed as static (a plain
    /// collision object; a body of no mass is flagged static too, but may move).
    static bool Fixed(const btCollisionObject& object);

private:
    std::vector<btCollisionObject*> mMoving;
    bool mMovingStale = true;
};

}  // namespace engine::detail
