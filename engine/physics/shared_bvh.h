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
/// when the mesh is large).
std::shared_ptr<btOptimizedBvh> SharedBvh(const std::vector<glm::vec3>& positions,
                                          const std::vector<int>& indices, btStridingMeshInterface& mesh);

}  // namespace engine::detail
