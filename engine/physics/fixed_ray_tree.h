#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace engine::detail {

/// A search tree of the broad phase's fixed set (the proxies that stopped moving), built for rays.
/// The broad phase's own tree of them grows one insertion at a time as objects settle and is never
/// rebuilt, so with hundreds of obstacles a short ray passes through dozens of its nodes; this one
/// is built whole, by surface area, over the same boxes (but the few that span much of a level,
/// tested on their own), and walked nearest first so that a ray that has already hit something
/// skips what lies beyond. It only says which proxies a ray may
/// hit: the order in which the broad phase would have offered them is the caller's to restore.
class FixedRayTree {
public:
    /// Collects the fixed set's leaves and builds the tree over their boxes.
    void Build(const btDbvt& fixedSet);
    /// Takes in a proxy that joined the fixed set since the build (tested on its own, beside the
    /// tree, until the next build).
    void Add(btDbvtProxy* proxy);
    /// Drops a proxy that left the fixed set (moved or destroyed) until the next build.
    void Forget(const btBroadphaseProxy* proxy);
    /// Enough joined or left since the build (objects that move now and then, such as the fine
    /// print tiles that follow a vehicle) that building again is cheaper than testing them apart.
    bool WantsBuild() const;

    /// Calls visit(proxy) for every live proxy whose box the ray passes as the broad phase's own
    /// test says (same inputs, same arithmetic), nearer boxes first, except boxes that start past
    /// *bound (a fraction of lambdaMax) by more than the rounding of the box test.
    template <class Visit>
    void Ray(const btVector3& from, const btVector3& inverse, const unsigned signs[3], btScalar lambdaMax,
             const btVector3& aabbMin, const btVector3& aabbMax, const btScalar* bound, Visit&& visit);

private:
    struct Item {
        btDbvtProxy* proxy = nullptr;  ///< null once forgotten
        btVector3 low, high;
        btVector3 centre;
    };
    struct Node {
        btVector3 low, high;
        std::uint32_t first = 0;  ///< leaf: first item; inner: first of two adjacent children
        std::uint32_t count = 0;  ///< items of a leaf, 0 for an inner node
    };
    struct Pending {
        std::uint32_t node;
        btScalar entry;
    };

    void AddItem(btDbvtProxy* proxy, const btDbvtAabbMm& volume);
    void BuildRange(std::uint32_t index, std::uint32_t begin, std::uint32_t end);

    std::vector<Item> mItems;  ///< the tree's, then those tested on their own (wide, or added since)
    std::uint32_t mTreeItems = 0;
    std::uint32_t mLooseAtBuild = 0;  ///< wide ones, left out of the tree when it was built
    std::uint32_t mForgotten = 0;
    std::vector<Node> mNodes;
    std::vector<Pending> mStack;
    std::unordered_map<const btBroadphaseProxy*, std::uint32_t> mSlots;
};

template <class Visit>
void FixedRayTree::Ray(const btVector3& from, const btVector3& inverse, const unsigned signs[3],
                       btScalar lambdaMax, const btVector3& aabbMin, const btVector3& aabbMax,
                       const btScalar* bound, Visit&& visit) {
    unsigned int raySigns[3] = {signs[0], signs[1], signs[2]};
    // A box holding a hit starts before it; the slack covers the box test's rounding.
    const btScalar slack = btScalar(0.01) + btScalar(1e-4) * lambdaMax;
    const auto entry = [&](const btVector3& low, const btVector3& high, btScalar& at) {
        const btVector3 bounds[2] = {low - aabbMax, high - aabbMin};
        at = btScalar(1);
        return btRayAabb2(from, inverse, raySigns, bounds, at, btScalar(0), lambdaMax);
    };
    for (std::size_t i = mTreeItems; i < mItems.size(); ++i) {
        const Item& item = mItems[i];
        btScalar at;
        if (item.proxy && entry(item.low, item.high, at))
            visit(item.proxy);
    }
    mStack.clear();
    btScalar rootEntry;
    if (mNodes.empty() || !entry(mNodes[0].low, mNodes[0].high, rootEntry))
        return;
    mStack.push_back({0, rootEntry});
    while (!mStack.empty()) {
        const Pending pending = mStack.back();
        mStack.pop_back();
        if (pending.entry > *bound * lambdaMax + slack)
            continue;
        const Node& node = mNodes[pending.node];
        if (node.count > 0) {
            for (std::uint32_t i = node.first; i < node.first + node.count; ++i) {
                const Item& item = mItems[i];
                btScalar at;
                if (item.proxy && entry(item.low, item.high, at) && at <= *bound * lambdaMax + slack)
                    visit(item.proxy);
            }
            continue;
        }
        btScalar nearAt, farAt;
        std::uint32_t nearNode = node.first, farNode = node.first + 1;
        bool nearHit = entry(mNodes[nearNode].low, mNodes[nearNode].high, nearAt);
        bool farHit = entry(mNodes[farNode].low, mNodes[farNode].high, farAt);
        if (nearHit && farHit && farAt < nearAt) {
            std::swap(nearNode, farNode);
            std::swap(nearAt, farAt);
        } else if (!nearHit) {
            std::swap(nearNode, farNode);
            std::swap(nearAt, farAt);
            std::swap(nearHit, farHit);
        }
        if (farHit)
            mStack.push_back({farNode, farAt});
        if (nearHit)
            mStack.push_back({nearNode, nearAt});
    }
}

}  // namespace engine::detail
