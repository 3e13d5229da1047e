/*
 * Moves geometry between render meshes and mesh colliders, in both directions. On the way back it
 * reuses the normals and colours of a matching mesh, and otherwise derives normals from the
 * triangles.
 */
#include "game/ground/collider_mesh.h"

#include <vector>

#include "engine/graphics/mesh.h"
#include "engine/physics/mesh_collider.h"

namespace game {

void GiveColliderMesh(engine::MeshCollider& collider, const engine::Mesh& mesh) {
    collider.SetMeshData(mesh.Vertices(), mesh.Triangles(), mesh.Uvs());
}

std::shared_ptr<engine::Mesh> MeshOfCollider(const engine::MeshCollider& collider,
                                             const std::shared_ptr<engine::Mesh>& sameGeometry) {
    const std::vector<glm::vec3>& positions = collider.Positions();
    const std::vector<int>& triangles = collider.Triangles();
    // Both arrays must match element for element: normals and colours belong to vertices by index,
    // so one moved or reordered vertex could make them wrong, and the fallback below is taken
    // instead.
    if (sameGeometry && sameGeometry->Vertices() == positions && sameGeometry->Triangles() == triangles) {
        auto mesh = std::make_shared<engine::Mesh>(
            engine::Mesh::FromArrays(sameGeometry->Vertices(), sameGeometry->Normals(), sameGeometry->Uvs(),
                                     sameGeometry->Triangles(), sameGeometry->Colours()));
        mesh->RecalculateBounds();
        return mesh;
    }
    auto mesh =
        std::make_shared<engine::Mesh>(engine::Mesh::FromArrays(positions, {}, collider.Uv(), triangles));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace game
