/*
 * Fills Bullet's quantized tree for a triangle mesh, following the steps of Bullet's own build but
 * working out each leaf's centre and box once. Build makes one leaf per triangle, then BuildRange
 * writes the nodes depth first at m_curNodeIndex, with SplitAxis and SplitIndex choosing each
 * split. Sorting touches only mCentres and mOrder, which move together; mLeaves and mMerged stay
 * in triangle order and are reached through mOrder. Subtrees that fit Bullet's size limit get
 * headers on the way back up.
 */
#include "engine/physics/mesh_tree.h"

#include <algorithm>
#include <utility>

namespace engine::detail {

namespace {

// Bullet widens a leaf thinner than this on an axis by half of it each way.
constexpr btScalar kMinimumLeafSize = btScalar(0.002);
constexpr btScalar kLeafWidening = btScalar(0.001);

}  // namespace

void MeshTree::Build(const std::vector<glm::vec3>& positions, const std::vector<int>& indices,
                     const btVector3& low, const btVector3& high) {
    m_useQuantization = true;
    // Must come before any quantize call, as it sets the origin and scale they use. The bounds
    // have to enclose every vertex, because quantize doesn't clamp.
    setQuantizationValues(low, high);
    const int count = static_cast<int>(indices.size() / 3);
    mLeaves.resize(static_cast<std::size_t>(count));
    mMerged.resize(mLeaves.size());
    mCentres.resize(mLeaves.size() * 3);
    mOrder.resize(mLeaves.size());
    for (int t = 0; t < count; ++t) {
        btVector3 least(btScalar(BT_LARGE_FLOAT), btScalar(BT_LARGE_FLOAT), btScalar(BT_LARGE_FLOAT));
        btVector3 most(btScalar(-BT_LARGE_FLOAT), btScalar(-BT_LARGE_FLOAT), btScalar(-BT_LARGE_FLOAT));
        for (int k = 0; k < 3; ++k) {
            const glm::vec3& p =
                positions[static_cast<std::size_t>(indices[static_cast<std::size_t>(t) * 3 + k])];
            const btVector3 corner(p.x, p.y, p.z);
            least.setMin(corner);
            most.setMax(corner);
        }
        for (int axis = 0; axis < 3; ++axis) {
            // A triangle lying flat at y = 3 gets a box from 2.999 to 3.001 on that axis.
            if (most[axis] - least[axis] < kMinimumLeafSize) {
                most[axis] = most[axis] + kLeafWidening;
                least[axis] = least[axis] - kLeafWidening;
            }
        }
        btQuantizedBvhNode& leaf = mLeaves[static_cast<std::size_t>(t)];
        // The last argument picks the rounding: 0 rounds a minimum down, 1 rounds a maximum up, so
        // the stored box never ends up smaller than the triangle's.
        quantize(leaf.m_quantizedAabbMin, least, 0);
        quantize(leaf.m_quantizedAabbMax, most, 1);
        // Zero or above marks a leaf; inner nodes store a negative number in the same field. The
        // part number would sit in the high bits.
        leaf.m_escapeIndexOrTriangleIndex = t;  // part 0
        // What Bullet's passes read back from the quantized leaf, worked out once.
        const btVector3 lowBack = unQuantize(leaf.m_quantizedAabbMin);
        const btVector3 highBack = unQuantize(leaf.m_quantizedAabbMax);
        const btVector3 centre = btScalar(0.5) * (highBack + lowBack);
        float* c = mCentres.data() + static_cast<std::size_t>(t) * 3;
        c[0] = centre.x();
        c[1] = centre.y();
        c[2] = centre.z();
        Box& merged = mMerged[static_cast<std::size_t>(t)];
        // Quantizing the read-back corners again may not give the leaf's own values, so the box
        // used for merging is kept apart from the leaf.
        quantize(merged.low, lowBack, 0);
        quantize(merged.high, highBack, 1);
        mOrder[static_cast<std::size_t>(t)] = t;
    }
    // A tree over n leaves has 2n - 1 nodes: three triangles take five.
    m_quantizedContiguousNodes.resize(2 * count);
    m_curNodeIndex = 0;
    if (count > 0) {
        BuildRange(0, count);
    }
    // No headers means that no inner node went over the size limit, so one header covers the whole
    // tree.
    if (m_SubtreeHeaders.size() == 0 && count > 0) {
        btBvhSubtreeInfo& subtree = m_SubtreeHeaders.expand();
        subtree.setAabbFromQuantizeNode(m_quantizedContiguousNodes[0]);
        subtree.m_rootNodeIndex = 0;
        subtree.m_subtreeSize =
            m_quantizedContiguousNodes[0].isLeafNode() ? 1 : m_quantizedContiguousNodes[0].getEscapeIndex();
    }
    m_subtreeHeaderCount = m_SubtreeHeaders.size();
    // Swapping with an empty vector gives the memory back; clear would keep it for as long as the
    // tree lives.
    std::vector<float>().swap(mCentres);
    std::vector<int>().swap(mOrder);
    std::vector<btQuantizedBvhNode>().swap(mLeaves);
    std::vector<Box>().swap(mMerged);
}

MeshTree::Box MeshTree::BuildRange(int begin, int end) {
    // The range must hold at least one triangle. Returns the union of its leaves' merge boxes, for
    // the parent to merge in turn.
    const int first = m_curNodeIndex;
    if (end - begin == 1) {
        const auto leaf = static_cast<std::size_t>(mOrder[static_cast<std::size_t>(begin)]);
        m_quantizedContiguousNodes[m_curNodeIndex++] = mLeaves[leaf];
        return mMerged[leaf];
    }
    float means[3];
    const int axis = SplitAxis(begin, end, means);
    const int split = SplitIndex(begin, end, axis, means);
    // The slot is taken before the children are built, so a node comes right before its left
    // subtree, and the right one follows that.
    const int inner = m_curNodeIndex++;
    const int left = m_curNodeIndex;
    const Box a = BuildRange(begin, split);
    const int right = m_curNodeIndex;
    const Box b = BuildRange(split, end);
    Box merged;
    // Bullet starts an inner node at the quantized far corners and merges every leaf in.
    unsigned short start[3];
    unsigned short startHigh[3];
    quantize(start, m_bvhAabbMax, 0);
    quantize(startHigh, m_bvhAabbMin, 1);
    btQuantizedBvhNode& node = m_quantizedContiguousNodes[inner];
    for (int i = 0; i < 3; ++i) {
        // The box passed up holds the leaves only; the starting corners go into the stored node
        // alone.
        merged.low[i] = std::min(a.low[i], b.low[i]);
        merged.high[i] = std::max(a.high[i], b.high[i]);
        node.m_quantizedAabbMin[i] = std::min(start[i], merged.low[i]);
        node.m_quantizedAabbMax[i] = std::max(startHigh[i], merged.high[i]);
    }
    // The number of nodes in this subtree, itself included. With three triangles the root stores
    // -5, and a walk that misses its box jumps five nodes ahead.
    const int escape = m_curNodeIndex - first;
    if (escape * static_cast<int>(sizeof(btQuantizedBvhNode)) > MAX_SUBTREE_SIZE_IN_BYTES) {
        AddSubtreeHeaders(left, right);
    }
    node.m_escapeIndexOrTriangleIndex = -escape;
    return merged;
}

// Picks the axis on which the centres vary most, and leaves the means in the output array for
// SplitIndex.
int MeshTree::SplitAxis(int begin, int end, float means[3]) const {
    const float* c = mCentres.data() + static_cast<std::size_t>(begin) * 3;
    const float* stop = mCentres.data() + static_cast<std::size_t>(end) * 3;
    float sx = 0.0f, sy = 0.0f, sz = 0.0f;
    for (const float* p = c; p != stop; p += 3) {
        sx += p[0];
        sy += p[1];
        sz += p[2];
    }
    const int count = end - begin;
    // Multiplying by the reciprocal can round differently from dividing, so changing this form
    // could change the splits.
    const float inverse = btScalar(1.) / static_cast<btScalar>(count);
    means[0] = sx * inverse;
    means[1] = sy * inverse;
    means[2] = sz * inverse;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;
    for (const float* p = c; p != stop; p += 3) {
        const float dx = p[0] - means[0];
        const float dy = p[1] - means[1];
        const float dz = p[2] - means[2];
        vx += dx * dx;
        vy += dy * dy;
        vz += dz * dz;
    }
    // Needs at least two items, or it divides by zero; BuildRange has already returned for a
    // single one.
    const float inverseLessOne = btScalar(1.) / (static_cast<btScalar>(count) - 1);
    const btVector3 variance(vx * inverseLessOne, vy * inverseLessOne, vz * inverseLessOne);
    return variance.maxAxis();
}

int MeshTree::SplitIndex(int begin, int end, int axis, const float means[3]) {
    // Bullet sums the means again here, over the same centres in the same order: the same bits.
    const float splitValue = means[axis];
    int split = begin;
    float* centres = mCentres.data();
    for (int i = begin; i < end; ++i) {
        // Centres above the mean move to the front, so they form the left child.
        if (centres[static_cast<std::size_t>(i) * 3 + axis] > splitValue) {
            // An item already in place is left alone, since swap_ranges must not be given
            // overlapping ranges.
            if (i != split) {
                std::swap_ranges(centres + static_cast<std::size_t>(i) * 3,
                                 centres + static_cast<std::size_t>(i) * 3 + 3,
                                 centres + static_cast<std::size_t>(split) * 3);
                std::swap(mOrder[static_cast<std::size_t>(i)], mOrder[static_cast<std::size_t>(split)]);
            }
            ++split;
        }
    }
    // Bullet's guard against lopsided trees: too near either end splits in the middle.
    const int count = end - begin;
    const int balanced = count / 3;
    // Of 12 items, only a split after 5 or 6 is kept; any other becomes 6. The middle also leaves
    // both sides filled when all centres are equal.
    if (split <= begin + balanced || split >= end - 1 - balanced) {
        split = begin + (count >> 1);
    }
    return split;
}

void MeshTree::AddSubtreeHeaders(int left, int right) {
    for (const int child : {left, right}) {
        const btQuantizedBvhNode& node = m_quantizedContiguousNodes[child];
        const int size = node.isLeafNode() ? 1 : node.getEscapeIndex();
        // A child over the limit is skipped because its own BuildRange call has already added
        // headers for the parts below it.
        if (size * static_cast<int>(sizeof(btQuantizedBvhNode)) <= MAX_SUBTREE_SIZE_IN_BYTES) {
            btBvhSubtreeInfo& subtree = m_SubtreeHeaders.expand();
            subtree.setAabbFromQuantizeNode(node);
            subtree.m_rootNodeIndex = child;
            subtree.m_subtreeSize = size;
        }
    }
}

}  // namespace engine::detail
