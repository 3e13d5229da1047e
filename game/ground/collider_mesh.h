#pragma once

#include <memory>

namespace engine {
class Mesh;
class MeshCollider;
}  // namespace engine

namespace game {

/// Gives a mesh collider a mesh's positions, triangles and first texture coordinates.
void GiveColliderMesh(engine::MeshCollider& collider, const engine::Mesh& mesh);

/// A new mesh with what the collider holds. The collider keeps positions, triangles and texture
/// coordinates only, so normals and colours come from `sameGeometry` when that mesh has the very
/// same positions and triangles (the render mesh the collider was made from); otherwise normals are
/// recomputed and there are no colours.
std::shared_ptr<engine::Mesh> MeshOfCollider(const engine::MeshCollider& collider,
                                             const std::shared_ptr<engine::Mesh>& sameGeometry);

}  // namespace game
