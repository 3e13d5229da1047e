#include "engine/physics/shared_bvh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "engine/physics/mesh_tree.h"

namespace engine::detail {

namespace {

// Small meshes (a puddle, a patch of a few thousand triangles) build in well under a millisecond
// and are not kept; a level file's terrain and soft patches (hundreds of thousands of triangles,
// most of a load) are, within a budget that holds a level file's and the one played before it.
constexpr std::size_t kSmallestKeptTriangles = 4096;
constexpr std::size_t kKeptBytes = 40u << 20;

struct KeptTree {
    std::vector<glm::vec3> positions;
    std::vector<int> indices;
    std::shared_ptr<btOptimizedBvh> bvh;
    std::size_t bytes = 0;  ///< the tree and the copy of the mesh it is kept by
};

struct Cache {
    std::mutex mutex;
    std::vector<KeptTree> trees;  // most recently used first
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

bool Same(const KeptTree& tree, const std::vector<glm::vec3>& positions, const std::vector<int>& indices) {
    return tree.positions.size() == positions.size() && tree.indices.size() == indices.size() &&
           std::memcmp(tree.positions.data(), positions.data(), positions.size() * sizeof(glm::vec3)) == 0 &&
           std::memcmp(tree.indices.data(), indices.data(), indices.size() * sizeof(int)) == 0;
}

bool AllFinite(const std::vector<glm::vec3>& positions) {
    return std::all_of(positions.begin(), positions.end(), [](const glm::vec3& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    });
}

}  // namespace

std::shared_ptr<btOptimizedBvh> SharedBvh(const std::vector<glm::vec3>& positions,
                                          const std::vector<int>& indices, btStridingMeshInterface& mesh) {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    for (std::size_t i = 0; i < cache.trees.size(); ++i) {
        if (Same(cache.trees[i], positions, indices)) {
            std::rotate(cache.trees.begin(), cache.trees.begin() + static_cast<std::ptrdiff_t>(i),
                        cache.trees.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return cache.trees.front().bvh;
        }
    }
    // As btBvhTriangleMeshShape builds its own: quantized, over the mesh's brute-force bounds.
    btVector3 low, high;
    if (mesh.hasPremadeAabb()) {
        mesh.getPremadeAabb(&low, &high);
    } else {
        mesh.calculateAabbBruteForce(low, high);
    }
    // Bullet's own aligned allocation (the class's operator new), released by its operator delete.
    std::shared_ptr<btOptimizedBvh> bvh;
    if (!indices.empty() && AllFinite(positions)) {
        auto* tree = new MeshTree();
        bvh.reset(tree);
        tree->Build(positions, indices, low, high);
    } else {
        // What the engine's build leaves out is what Bullet alone decides: its own build.
        bvh.reset(new btOptimizedBvh());
        bvh->build(&mesh, true, low, high);
    }
    if (indices.size() / 3 < kSmallestKeptTriangles)
        return bvh;
    const std::size_t bytes = bvh->calculateSerializeBufferSize() + positions.size() * sizeof(glm::vec3) +
                              indices.size() * sizeof(int);
    cache.trees.insert(cache.trees.begin(), KeptTree{positions, indices, bvh, bytes});
    // The least recently used go first; the newest stays even when it alone is over the budget.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cache.trees.size(); ++i) {
        kept += cache.trees[i].bytes;
        if (i > 0 && kept > kKeptBytes) {
            cache.trees.resize(i);
            break;
        }
    }
    return bvh;
}

bool TriangleBounds(const std::vector<glm::vec3>& positions, const std::vector<int>& indices, btVector3& low,
                    btVector3& high) {
    if (indices.empty()) {
        return false;
    }
    glm::vec3 least = positions[static_cast<std::size_t>(indices.front())];
    glm::vec3 most = least;
    bool finite = true;
    for (const int index : indices) {
        const glm::vec3& p = positions[static_cast<std::size_t>(index)];
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        least = glm::min(least, p);
        most = glm::max(most, p);
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (least[axis] == 0.0f || most[axis] == 0.0f) {
            return false;
        }
    }
    if (!finite) {
        return false;
    }
    low.setValue(least.x, least.y, least.z);
    high.setValue(most.x, most.y, most.z);
    return true;
}

}  // namespace engine::detail
