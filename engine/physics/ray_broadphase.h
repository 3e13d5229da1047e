#pragma once

#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include "engine/physics/fixed_ray_tree.h"

namespace engine::detail {

/// Bullet's two-tree broad phase, with a narrower ray query over the fixed set (see FixedRayTree)
/// for a caller that takes the nearest hit and settles ties itself in the broad phase's own order
/// (see VisitsFirst). Pairs, boxes and both of Bullet's trees are left exactly as Bullet keeps them.
class RayBroadphase : public btDbvtBroadphase {
public:
    /// While set, rayTest offers the fixed set's proxies nearest first from FixedRayTree and skips
    /// those starting past *bound (the fraction of the ray the caller's nearest hit lies at); null:
    /// Bullet's own query, every proxy in Bullet's order.
    void SetNearestBound(const btScalar* bound) { mBound = bound; }

    /// Whether Bullet's own ray query offers proxy a before proxy b: the dynamic set before the
    /// fixed one, and within a tree, depth first with each node's second child first.
    static bool VisitsFirst(const btDbvtProxy& a, const btDbvtProxy& b);

    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    void resetPool(btDispatcher* dispatcher) override;

private:
    /// A proxy that was fixed leaves the fixed set (Bullet moves it on its next box change).
    void LeavesFixedSet(btBroadphaseProxy* proxy);

    FixedRayTree mFixedTree;
    /// The fixed set changed in a way the tree did not follow: it is built again before a query.
    bool mFixedTreeStale = true;
    std::vector<btDbvtProxy*> mJoining;
    const btScalar* mBound = nullptr;
    btAlignedObjectArray<const btDbvtNode*> mStack;
};

}  // namespace engine::detail
