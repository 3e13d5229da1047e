#pragma once

#include <array>

#include "content/vehicle_paints.h"

namespace content {

/// A vehicle of the garage as the player sees it: its name and ratings.
struct VehicleRating {
    const char* name;
    float speed;    ///< 60 to 130
    float braking;  ///< 800 to 1450
    float nitro;    ///< 6 to 30
};

/// The 25 vehicles in saved-index order: the garage shows these, and the race's templates are
/// tuned from them.
inline constexpr std::array<VehicleRating, kVehicleCount> kVehicleCatalog = {{
    {"Dune Hopper", 70, 800, 8},     {"Mud Runner", 75, 900, 10},     {"Rock Crawler", 60, 1200, 6},
    {"Trail Blazer", 85, 950, 12},   {"Swamp Rat", 72, 850, 14},      {"Ridge Rider", 90, 1000, 15},
    {"Gravel King", 95, 1050, 16},   {"Canyon Goat", 80, 1250, 11},   {"Desert Fox", 105, 900, 18},
    {"Forest Ranger", 88, 1100, 13}, {"Boulder Basher", 78, 1300, 9}, {"Sand Viper", 110, 950, 20},
    {"Hill Climber", 92, 1150, 17},  {"Creek Jumper", 98, 1000, 19},  {"Timber Wolf", 102, 1200, 21},
    {"Storm Chaser", 115, 1050, 24}, {"Iron Mule", 70, 1400, 10},     {"Red Scorpion", 118, 1100, 25},
    {"Glacier Bear", 86, 1350, 14},  {"Lava Runner", 120, 1150, 26},  {"Thunder Bull", 112, 1300, 22},
    {"Night Owl", 108, 1250, 23},    {"Steel Rhino", 96, 1450, 18},   {"Sky Hawk", 125, 1200, 28},
    {"Wild Mustang", 130, 1300, 30},
}};

}  // namespace content
