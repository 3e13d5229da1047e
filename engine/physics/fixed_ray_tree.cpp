/*
 * Keeps a flat item array and a binary tree over its front part, so rays can find the broad
 * phase's fixed proxies quickly. Build copies the leaves' boxes, moves the wide ones behind the
 * small ones, lets BuildRange split the small ones recursively, and fills the slot map last.
 * Between builds, Add appends at the end and Forget blanks an item in place, so the indices held
 * by nodes and mSlots stay valid. WantsBuild only reports that enough has changed; the caller
 * decides when to build.
 */
#include "engine/physics/fixed_ray_tree.h"

#include <algorithm>
#include <array>

namespace engine::detail {

namespace {

constexpr std::uint32_t kLeafItems = 2;
constexpr int kBins = 12;
// Boxes wider than this (metres, across the ground) stay out of the tree.
constexpr btScalar kLooseExtent = 64.0f;

// Half the surface area is enough, as the costs are only compared with each other.
btScalar HalfArea(const btVector3& low, const btVector3& high) {
    const btVector3 size = (high - low).absolute();
    return size.x() * size.y() + size.y() * size.z() + size.z() * size.x();
}

void Gather(const btDbvtNode* node, std::vector<const btDbvtNode*>& leaves) {
    if (!node)
        return;
    // A Bullet leaf keeps its data pointer in the storage of its first child, so it must be
    // recognised before childs is followed.
    if (node->isleaf()) {
        leaves.push_back(node);
        return;
    }
    Gather(node->childs[0], leaves);
    Gather(node->childs[1], leaves);
}

}  // namespace

void FixedRayTree::Build(const btDbvt& fixedSet) {
    mItems.clear();
    mNodes.clear();
    mSlots.clear();
    std::vector<const btDbvtNode*> leaves;
    Gather(fixedSet.m_root, leaves);
    for (const btDbvtNode* leaf : leaves)
        AddItem(static_cast<btDbvtProxy*>(leaf->data), leaf->volume);
    // A box that spans much of the level (the terrain, a ground canvas) would make every node above
    // it as large: such boxes are tested on their own, beside the tree.
    const auto small = std::stable_partition(mItems.begin(), mItems.end(), [](const Item& item) {
        const btVector3 size = item.high - item.low;
        return std::max(size.x(), size.z()) <= kLooseExtent;
    });
    mTreeItems = static_cast<std::uint32_t>(small - mItems.begin());
    mLooseAtBuild = static_cast<std::uint32_t>(mItems.end() - small);
    mForgotten = 0;
    if (mTreeItems > 0) {
        // Every leaf holds at least one item, so n items need at most 2n - 1 nodes.
        mNodes.reserve(2 * mTreeItems);
        mNodes.emplace_back();
        BuildRange(0, 0, mTreeItems);
    }
    // After the build, which orders the items as its leaves hold them.
    for (std::uint32_t i = 0; i < mItems.size(); ++i)
        mSlots[mItems[i].proxy] = i;
}

void FixedRayTree::AddItem(btDbvtProxy* proxy, const btDbvtAabbMm& volume) {
    Item item;
    // The box is copied, so a proxy that moves must be forgotten and added again to be found in
    // its new place.
    item.proxy = proxy;
    item.low = volume.Mins();
    item.high = volume.Maxs();
    item.centre = (item.low + item.high) * btScalar(0.5);
    mItems.push_back(item);
}

void FixedRayTree::Add(btDbvtProxy* proxy) {
    // Taken before AddItem, while the size is still the index the new item will get.
    mSlots[proxy] = static_cast<std::uint32_t>(mItems.size());
    AddItem(proxy, proxy->leaf->volume);
}

bool FixedRayTree::WantsBuild() const {
    // Forgotten items stay in mItems, so this counts every Add since the build. With 80 items in
    // the tree, the 27th addition (over 16 + 10) or the 37th removal (over 16 + 20) asks for a
    // build.
    const std::size_t added = mItems.size() - mTreeItems - mLooseAtBuild;
    return added > 16 + mTreeItems / 8 || mForgotten > 16 + mTreeItems / 4;
}

void FixedRayTree::Forget(const btBroadphaseProxy* proxy) {
    const auto slot = mSlots.find(proxy);
    if (slot == mSlots.end())
        return;
    // Blanked, not erased: erasing would shift the items behind it and break the ranges in the
    // nodes. Ray skips null proxies.
    mItems[slot->second].proxy = nullptr;
    mSlots.erase(slot);
    ++mForgotten;
}

// Fills node `index` for items [begin, end): a leaf, or a split along the axis of widest centres
// where the binned surface-area cost is lowest.
void FixedRayTree::BuildRange(std::uint32_t index, std::uint32_t begin, std::uint32_t end) {
    // The range must not be empty, because its first item seeds the bounds.
    btVector3 low = mItems[begin].low, high = mItems[begin].high;
    btVector3 centreLow = mItems[begin].centre, centreHigh = centreLow;
    for (std::uint32_t i = begin + 1; i < end; ++i) {
        low.setMin(mItems[i].low);
        high.setMax(mItems[i].high);
        centreLow.setMin(mItems[i].centre);
        centreHigh.setMax(mItems[i].centre);
    }
    mNodes[index].low = low;
    mNodes[index].high = high;
    const std::uint32_t count = end - begin;
    const int axis = (centreHigh - centreLow).maxAxis();
    const btScalar extent = centreHigh[axis] - centreLow[axis];
    // Items whose centres coincide can't be told apart by a split, so such a leaf may hold more
    // than kLeafItems.
    if (count <= kLeafItems || !(extent > btScalar(0))) {
        mNodes[index].first = begin;
        mNodes[index].count = count;
        return;
    }
    struct Bin {
        // An empty bin is an inverted box, which leaves the bounds unchanged when merged.
        btVector3 low{BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT};
        btVector3 high{-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT};
        std::uint32_t count = 0;
    };
    std::array<Bin, kBins> bins{};
    const auto binOf = [&](const Item& item) {
        // With an extent of 4, a centre 3 above the lowest lands in bin 9; the highest centre
        // gives 12 and is clamped to 11.
        const int bin = static_cast<int>((item.centre[axis] - centreLow[axis]) / extent * kBins);
        return std::clamp(bin, 0, kBins - 1);
    };
    for (std::uint32_t i = begin; i < end; ++i) {
        Bin& bin = bins[static_cast<std::size_t>(binOf(mItems[i]))];
        bin.low.setMin(mItems[i].low);
        bin.high.setMax(mItems[i].high);
        ++bin.count;
    }
    // Cost of each split between bins, from both ends.
    std::array<btScalar, kBins> leftCost{};
    Bin sweep;
    for (int b = 0; b < kBins - 1; ++b) {
        sweep.low.setMin(bins[b].low);
        sweep.high.setMax(bins[b].high);
        sweep.count += bins[b].count;
        leftCost[b] = sweep.count ? HalfArea(sweep.low, sweep.high) * btScalar(sweep.count) : btScalar(0);
    }
    sweep = Bin{};
    int bestSplit = -1;
    btScalar bestCost = BT_LARGE_FLOAT;
    for (int b = kBins - 1; b > 0; --b) {
        sweep.low.setMin(bins[b].low);
        sweep.high.setMax(bins[b].high);
        sweep.count += bins[b].count;
        // A split with an empty side is skipped, since BuildRange can't take an empty range.
        const std::uint32_t leftCount = count - sweep.count;
        if (leftCount == 0 || sweep.count == 0)
            continue;
        const btScalar cost = leftCost[b - 1] + HalfArea(sweep.low, sweep.high) * btScalar(sweep.count);
        if (cost < bestCost) {
            bestCost = cost;
            bestSplit = b;
        }
    }
    std::uint32_t middle = begin + count / 2;
    if (bestSplit > 0) {
        // The same binOf that filled the bins decides the side, so both sides get the counts the
        // cost was worked out from.
        const auto split = std::partition(mItems.begin() + begin, mItems.begin() + end,
                                          [&](const Item& item) { return binOf(item) < bestSplit; });
        middle = static_cast<std::uint32_t>(split - mItems.begin());
    } else {
        std::nth_element(mItems.begin() + begin, mItems.begin() + middle, mItems.begin() + end,
                         [&](const Item& a, const Item& b) { return a.centre[axis] < b.centre[axis]; });
    }
    // The children are added as a pair, so one index finds both. Nodes are reached by index
    // because growing the vector could move them.
    const auto first = static_cast<std::uint32_t>(mNodes.size());
    mNodes[index].first = first;
    mNodes[index].count = 0;
    mNodes.emplace_back();
    mNodes.emplace_back();
    BuildRange(first, begin, middle);
    BuildRange(first + 1, middle, end);
}

}  // namespace engine::detail
