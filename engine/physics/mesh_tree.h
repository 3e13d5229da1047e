#pragma once

#include <vector>

#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <glm/glm.hpp>

// Engine side: a triangle mesh's search tree, the nodes Bullet's own build makes, made faster.
namespace engine::detail {

/// The quantized search tree Bullet builds for a triangle mesh, node for node and bit for bit,
/// at a fraction of its cost: Bullet's build turns every leaf's quantized bounds back into floats
/// several times at every level of the tree, which for a level's terrain was most of a load. Here
/// each leaf's centre and re-quantized bounds are worked out once, the passes over a range read
/// only the centres (summed in Bullet's order, so the means, variances and splits are its own),
/// and an inner node's bounds come from its children's instead of a pass over its leaves. The
/// arithmetic is Bullet's header arithmetic without fused multiply-adds (the build's setting).
class MeshTree : public btOptimizedBvh {
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    /// Builds the tree of these triangles (every index inside the positions, every coordinate
    /// finite) for the mesh bounds `low`..`high`, as btOptimizedBvh::build does with quantized
    /// bounds for a mesh interface over exactly these arrays.
    void Build(const std::vector<glm::vec3>& positions, const std::vector<int>& indices, const btVector3& low,
               const btVector3& high);

private:
    /// Quantized bounds of a run of leaves as Bullet merges them into an inner node.
    struct Box {
        unsigned short low[3];
        unsigned short high[3];
    };

    /// Builds the nodes of leaves [begin, end) from the next free node on; the bounds of the
    /// leaves as merged (before the inner node's starting bounds are taken in).
    Box BuildRange(int begin, int end);
    int SplitAxis(int begin, int end, float means[3]) const;
    int SplitIndex(int begin, int end, int axis, const float means[3]);
    void AddSubtreeHeaders(int left, int right);

    /// Per leaf, in the order the build sorts them: its centre, and which triangle it is.
    std::vector<float> mCentres;
    std::vector<int> mOrder;
    /// Per triangle: its leaf node, and its bounds re-quantized as an inner node merges them.
    std::vector<btQuantizedBvhNode> mLeaves;
    std::vector<Box> mMerged;
};

}  // namespace engine::detail
