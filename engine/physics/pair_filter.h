#pragma once

#include <btBulletCollisionCommon.h>

namespace engine::detail {

/// Which pairs are worth testing: collisions need a dynamic body, trigger entries a body.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

}  // namespace engine::detail
