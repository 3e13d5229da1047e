/*
 * Makes a vehicle's meshes once and puts them on game objects as often as copies are needed.
 * BuildVehicleMeshes gathers body and wheels into one set of shared pointers; DressVehicle only
 * reads that set, so copies dressed from it share geometry and can differ in paint.
 */
#include "content/looks/vehicle_model.h"

#include "content/looks/look_materials.h"
#include "content/looks/vehicle_mesh.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace content::looks {

VehicleMeshes BuildVehicleMeshes(const VehicleLook& look) {
    VehicleMeshes meshes;
    BodyMeshes body = BuildBodyMeshes(look);
    meshes.shell = std::move(body.shell);
    meshes.trim = std::move(body.trim);
    // The order must stay ascending, as an odd wheel reuses the entry before it: 1 takes 0's mesh,
    // 3 takes 2's. Radius and width must match exactly, otherwise the wheel gets its own mesh.
    for (size_t i = 0; i < meshes.wheels.size(); ++i) {
        // Wheels of one axle are alike: the left one's mesh serves the right one too.
        meshes.wheels[i] = (i % 2 == 1 && look.wheels[i].radius == look.wheels[i - 1].radius &&
                            look.wheels[i].width == look.wheels[i - 1].width)
                               ? meshes.wheels[i - 1]
                               : BuildWheelMesh(look.wheels[i], look);
    }
    return meshes;
}

void DressVehicle(engine::Scene& scene, engine::GameObject& vehicle, const VehicleLook& look,
                  const VehicleMeshes& meshes, std::shared_ptr<engine::Material> paint,
                  const std::array<engine::GameObject*, 4>& wheels) {
    ShowMesh(vehicle, meshes.shell, std::move(paint));
    AddMeshPart(scene, &vehicle, "Body Trim", meshes.trim, VertexColourMaterial());
    for (size_t i = 0; i < wheels.size(); ++i) {
        if (!wheels[i])
            continue;
        ShowMesh(*wheels[i], meshes.wheels[i], VertexColourMaterial());
        wheels[i]->GetTransform()->SetLocalPosition(look.wheels[i].centre);
    }
}

}  // namespace content::looks
