#include "engine/physics/ray_broadphase.h"

namespace engine::detail {

namespace {

// Offers each leaf the tree walk reaches to the ray callback, as Bullet's broad phase does.
struct OfferLeaf : btDbvt::ICollide {
    explicit OfferLeaf(btBroadphaseRayCallback& callback) : rayCallback(callback) {}
    void Process(const btDbvtNode* leaf) override {
        rayCallback.process(static_cast<btDbvtProxy*>(leaf->data));
    }
    btBroadphaseRayCallback& rayCallback;
};

int Depth(const btDbvtNode* node) {
    int depth = 0;
    for (; node->parent; node = node->parent)
        ++depth;
    return depth;
}

}  // namespace

bool RayBroadphase::VisitsFirst(const btDbvtProxy& a, const btDbvtProxy& b) {
    const bool aFixed = a.stage == STAGECOUNT, bFixed = b.stage == STAGECOUNT;
    if (aFixed != bFixed)
        return bFixed;
    if (&a == &b)
        return false;
    // Climb to the nodes just below the lowest common ancestor: the walk pushes childs[0], then
    // childs[1], and pops childs[1]'s subtree first.
    const btDbvtNode* x = a.leaf;
    const btDbvtNode* y = b.leaf;
    int dx = Depth(x), dy = Depth(y);
    for (; dx > dy; --dx)
        x = x->parent;
    for (; dy > dx; --dy)
        y = y->parent;
    if (x == y)
        return false;
    while (x->parent != y->parent) {
        x = x->parent;
        y = y->parent;
    }
    return x->parent && x->parent->childs[1] == x;
}

void RayBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                            btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                            const btVector3& aabbMax) {
    if (!mBound) {
        btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
        return;
    }
    OfferLeaf offer(rayCallback);
    m_sets[0].rayTestInternal(m_sets[0].m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse,
                              rayCallback.m_signs, rayCallback.m_lambda_max, aabbMin, aabbMax, mStack, offer);
    if (mFixedTreeStale || mFixedTree.WantsBuild()) {
        mFixedTree.Build(m_sets[1]);
        mFixedTreeStale = false;
    }
    mFixedTree.Ray(rayFrom, rayCallback.m_rayDirectionInverse, rayCallback.m_signs, rayCallback.m_lambda_max,
                   aabbMin, aabbMax, mBound, [&](btDbvtProxy* proxy) { rayCallback.process(proxy); });
}

void RayBroadphase::LeavesFixedSet(btBroadphaseProxy* proxy) {
    if (static_cast<btDbvtProxy*>(proxy)->stage == STAGECOUNT)
        mFixedTree.Forget(proxy);
}

void RayBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                            btDispatcher* dispatcher) {
    LeavesFixedSet(proxy);
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
}

void RayBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    LeavesFixedSet(proxy);
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void RayBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // Proxies join the fixed set only here: the whole stage list whose boxes stayed for as many
    // steps as there are stages, the one the broad phase turns to next.
    mJoining.clear();
    for (btDbvtProxy* proxy = m_stageRoots[(m_stageCurrent + 1) % STAGECOUNT]; proxy; proxy = proxy->links[1])
        mJoining.push_back(proxy);
    const int fixedBefore = m_sets[1].m_leaves;
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    if (m_sets[1].m_leaves != fixedBefore + static_cast<int>(mJoining.size())) {
        mFixedTreeStale = true;
        return;
    }
    if (!mFixedTreeStale) {
        for (btDbvtProxy* proxy : mJoining)
            mFixedTree.Add(proxy);
    }
}

void RayBroadphase::resetPool(btDispatcher* dispatcher) {
    btDbvtBroadphase::resetPool(dispatcher);
    mFixedTreeStale = true;
}

}  // namespace engine::detail
