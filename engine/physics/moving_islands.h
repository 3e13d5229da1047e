#pragma once

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

namespace engine::detail {

class SimulationWorld;

/// Bullet's simulation islands, worked out over the objects that can move only. Bullet's own pass
/// visits every collision object twice a step to give the fixed ones the same marks again (no
/// island, no solver body, a whole step left); in a level of hundreds of obstacles that was a large
/// share of a step. The world gives its fixed objects those marks once, when they join it, and the
/// passes here are Bullet's over the rest, in the world's order, so the islands and their indices
/// are the ones Bullet would find.
class MovingIslands : public btSimulationIslandManager {
public:
    explicit MovingIslands(SimulationWorld& world) : mWorld(world) {}

    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
    void storeIslandActivationState(btCollisionWorld* world) override;

private:
    SimulationWorld& mWorld;
};

}  // namespace engine::detail
