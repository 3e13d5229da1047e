#pragma once

#include <memory>

#include "content/looks/vehicle_look.h"

namespace engine {
class Mesh;
}

namespace content::looks {

/// The two meshes of a vehicle's body: the painted shell (white vertex colours, shown with the
/// vehicle's paint material, lower panels a shade darker) and the trim (glass, bumpers, lights, cage,
/// cargo; vertex-coloured, shown with the vertex-colour material).
struct BodyMeshes {
    std::shared_ptr<engine::Mesh> shell;
    std::shared_ptr<engine::Mesh> trim;
};

/// Builds the body of the look's style to its proportions. Deterministic: the same look gives the
/// same meshes.
BodyMeshes BuildBodyMeshes(const VehicleLook& look);
/// One wheel centred on its hub, axle along x: a treaded tyre (twin tyres when dual), the rim with
/// spokes on both faces so its turning shows, and the hub.
std::shared_ptr<engine::Mesh> BuildWheelMesh(const WheelLook& wheel, const VehicleLook& look);

}  // namespace content::looks
