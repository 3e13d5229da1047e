#pragma once

#include <memory>
#include <vector>

#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <btBulletCollisionCommon.h>
#include <glm/glm.hpp>

// Engine side: the search trees of triangle mesh colliders, shared between meshes of the same
// vertices and triangles. A level's terrain collider is the same mesh for every start of its level
// file; building its tree is most of a level load, so the last few trees are kept for the run.
namespace engine::detail {

/// The tree Bullet would build for this mesh (the interface over exactly these positions and
/// indices): a kept one when an earlier mesh had the same data bit for bit, else a new one (kept
/// when the mesh is large). The tree's bounds are the mesh's premade bounds when it has them.
std::shared_ptr<btOptimizedBvh> SharedBvh(const std::vector<glm::vec3>& positions,
                                          const std::vector<int>& indices, btStridingMeshInterface& mesh);

/// The bounds of the vertices the triangles name, as Bullet's passes over every triangle find them
/// (its brute-force bounds and a triangle mesh shape's own), in one pass over the indices instead
/// of seven over the triangles. False, bounds untouched, where Bullet's answer could differ in its
/// bits: an extreme at zero (which of +0 and -0 it keeps depends on its build) or a coordinate that
/// is not finite. The indices must be inside the positions.
bool TriangleBounds(const std::vector<glm::vec3>& positions, const std::vector<int>& indices, btVector3& low,
                    btVector3& high);

}  // namespace engine::detail
