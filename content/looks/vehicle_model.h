#pragma once

#include <array>
#include <memory>

#include "content/looks/vehicle_look.h"

namespace engine {
class GameObject;
class Material;
class Mesh;
class Scene;
}  // namespace engine

namespace content::looks {

/// The meshes of one vehicle's model, made once and shared by every copy.
struct VehicleMeshes {
    std::shared_ptr<engine::Mesh> shell;
    std::shared_ptr<engine::Mesh> trim;
    std::array<std::shared_ptr<engine::Mesh>, 4> wheels;
};

/// Builds every mesh of the look.
VehicleMeshes BuildVehicleMeshes(const VehicleLook& look);

/// Dresses a vehicle object: the painted shell on the object itself (with the paint material), the
/// trim as a child "Body Trim", and each wheel's mesh on its wheel object (front left, front right,
/// rear left, rear right; absent ones are skipped). The wheel objects are placed by whoever moves
/// them (the vehicle controller in a race); they start at their place at rest.
void DressVehicle(engine::Scene& scene, engine::GameObject& vehicle, const VehicleLook& look,
                  const VehicleMeshes& meshes, std::shared_ptr<engine::Material> paint,
                  const std::array<engine::GameObject*, 4>& wheels);

}  // namespace content::looks
