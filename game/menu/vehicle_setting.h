#pragma once

#include <string>

#include "engine/core/ref.h"
#include "engine/scene/game_object.h"
#include "game/menu/vehicle_power.h"

namespace game {

/// One vehicle of the garage; its index in the menu's list is the saved vehicle index.
struct VehicleSetting {
    std::string name = "Vehicle 1";
    /// The vehicle model standing in the menu scene; exactly one is active at a time.
    engine::Ref<engine::GameObject> vehicle;
    VehiclePower vehiclePower;
    /// Set for every vehicle at menu start-up: every vehicle is owned.
    bool Bought = false;
};

}  // namespace game
