/*
 * Creates the shared paint materials on the first call, taking each colour from the catalogue row
 * with the same index, and hands out the same list afterwards.
 */
#include "content/vehicle_paints.h"

#include <string>

#include "content/vehicle_catalog.h"
#include "engine/graphics/shader_registry.h"

namespace content {

const std::vector<std::shared_ptr<engine::Material>>& VehiclePaintMaterials() {
    static const std::vector<std::shared_ptr<engine::Material>> paints = [] {
        std::vector<std::shared_ptr<engine::Material>> made;
        for (int i = 0; i < kVehicleCount; ++i) {
            std::shared_ptr<engine::Material> paint =
                engine::Material::Create(engine::ShaderRegistry::kStandard);
            // A material without a shader stands in when creation fails, so the list keeps one
            // non-null entry per vehicle and indices still match.
            if (!paint)
                paint = std::make_shared<engine::Material>(nullptr);
            paint->SetName("VehiclePaint" + std::to_string(i + 1));
            // The factory paint of the vehicle's look.
            paint->SetColor("_Color", engine::Color(kVehicleCatalog[static_cast<size_t>(i)].look.paint));
            made.push_back(std::move(paint));
        }
        return made;
    }();
    return paints;
}

}  // namespace content
