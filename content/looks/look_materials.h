#pragma once

#include <memory>
#include <string>

#include "engine/graphics/color.h"

namespace engine {
class GameObject;
class Material;
class Mesh;
class Scene;
}  // namespace engine

namespace content::looks {

/// The "Standard" material whose colour is white, so a mesh shows its own vertex colours. Made once
/// and shared.
std::shared_ptr<engine::Material> VertexColourMaterial();
/// A shared "Standard" material of one colour, made once per name.
std::shared_ptr<engine::Material> SolidMaterial(const std::string& name, const engine::Color& colour);

/// Shows the mesh on the object (adding its mesh holder and renderer when missing) with the
/// material as the renderer's shared material.
void ShowMesh(engine::GameObject& object, std::shared_ptr<engine::Mesh> mesh,
              std::shared_ptr<engine::Material> material);
/// A child object that shows the mesh, placed at a local position.
engine::GameObject* AddMeshPart(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                                std::shared_ptr<engine::Mesh> mesh,
                                std::shared_ptr<engine::Material> material);

}  // namespace content::looks
