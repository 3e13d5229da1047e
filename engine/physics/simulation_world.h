#pragma once

#include <btBulletDynamicsCommon.h>

namespace engine::detail {

/// Bullet's dynamics world, except that a step leaves the bounds of static collision objects
/// alone: Bullet recomputes every object's bounds every step, which for a level of hundreds of
/// obstacles that never move is most of a step. A static object's bounds are set when it is
/// placed and whenever the sync moves it (updateSingleAabb), as a moved dynamic body's are.
class SimulationWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override;
};

}  // namespace engine::detail
