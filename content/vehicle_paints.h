#pragma once

#include <memory>
#include <vector>

#include "engine/graphics/material.h"

namespace content {

/// Number of vehicles in the build.
inline constexpr int kVehicleCount = 25;

/// The vehicles' paint materials, one per vehicle in saved-index order, each starting in its
/// vehicle's factory paint. Made once and shared by every scene for the rest of the run (the menu's
/// models, the race's vehicles), so a colour set on them (erase all resets them) holds everywhere.
const std::vector<std::shared_ptr<engine::Material>>& VehiclePaintMaterials();

}  // namespace content
