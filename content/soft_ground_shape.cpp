/*
 * Builds the plane's mesh when the object awakes and, if a groundHeight function is set, bends it
 * to follow the ground.
 */
#include "content/soft_ground_shape.h"

#include <string>
#include <utility>
#include <vector>

#include "content/ground_content.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "game/ground/furrow_procedural_plane.h"

namespace content {

void SoftGroundShape::Awake() {
    engine::GameObject* object = GetGameObject();
    auto* plane = object->GetComponent<game::Furrow_ProceduralPlane>();
    if (plane == nullptr || plane->meshFilter() == nullptr) {
        engine::Log::Error("SoftGroundShape: '" + object->Name() + "' has no plane to build");
        return;
    }
    plane->GenerateMesh();
    const std::shared_ptr<engine::Mesh>& mesh = plane->meshFilter()->SharedMesh();
    if (!mesh) {
        engine::Log::Error("SoftGroundShape: the plane of '" + object->Name() + "' made no mesh");
        return;
    }
    // Marks the flat mesh, which is the final one when there is no groundHeight.
    MarkSoftGroundRest(*mesh);
    if (!groundHeight) {
        return;
    }
    std::vector<glm::vec3> vertices = mesh->Vertices();
    for (glm::vec3& v : vertices) {
        // With centre (100, 12, 50), lift 0.05 and ground 12.4 at (103, 48), the vertex at x 3, z
        // -2 gets y = 0.45.
        v.y = groundHeight(centre.x + v.x, centre.z + v.z) - centre.y + lift;
    }
    mesh->SetVertices(std::move(vertices));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    // Marked again, as the vertices have moved since the first time.
    MarkSoftGroundRest(*mesh);
}

}  // namespace content
