/*
 * Supplies shared materials and puts meshes on objects. SolidMaterial keeps its materials in a map
 * that lasts for the whole program, and VertexColourMaterial is one entry of it, so a change to a
 * returned material shows on each object that uses it.
 */
#include "content/looks/look_materials.h"

#include <map>

#include "engine/graphics/material.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/shader_registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace content::looks {

std::shared_ptr<engine::Material> VertexColourMaterial() {
    return SolidMaterial("VertexColours", engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
}

// The name alone is the key: asking for "Rust" in red and later for "Rust" in blue returns the red
// one both times. A new colour needs a new name.
std::shared_ptr<engine::Material> SolidMaterial(const std::string& name, const engine::Color& colour) {
    static std::map<std::string, std::shared_ptr<engine::Material>> made;
    // A reference to the map's slot, so filling it below also stores the material for later calls.
    std::shared_ptr<engine::Material>& material = made[name];
    if (!material) {
        material = engine::Material::Create(engine::ShaderRegistry::kStandard);
        // Without the shader the caller still gets a material and not null. It is kept under the
        // name like any other.
        if (!material)
            material = std::make_shared<engine::Material>(nullptr);
        material->SetName(name);
        material->SetColor("_Color", colour);
    }
    return material;
}

void ShowMesh(engine::GameObject& object, std::shared_ptr<engine::Mesh> mesh,
              std::shared_ptr<engine::Material> material) {
    // Existing components are reused, so a second call replaces the mesh and material.
    auto* filter = object.GetComponent<engine::MeshFilter>();
    if (!filter)
        filter = object.AddComponent<engine::MeshFilter>();
    filter->SetSharedMesh(std::move(mesh));
    auto* renderer = object.GetComponent<engine::MeshRenderer>();
    if (!renderer)
        renderer = object.AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(std::move(material));
}

engine::GameObject* AddMeshPart(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                                std::shared_ptr<engine::Mesh> mesh,
                                std::shared_ptr<engine::Material> material) {
    engine::GameObject* part = scene.CreateObject(name, parent);
    ShowMesh(*part, std::move(mesh), std::move(material));
    return part;
}

}  // namespace content::looks
