#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "content/heightmap.h"

namespace make_world {

// The recipes call libm (sin, cos, atan2, hypot, tan), whose last bits differ between processors and
// library versions. After the files' own rounding such a difference moves a height by at most one
// step of its 16 bits and a level number by one written hundredth; anything more, or any other
// difference (a count, a name, a route's length), means the recipe made another world.
inline constexpr int kHeightSteps = 1;
inline constexpr double kNumberSteps = 0.01 * 1.001;

/// Whether a committed heightmap holds what the recipe made, up to libm's last bits; adds the
/// samples that moved to moved, or says in why what is off.
bool NearHeights(const content::Heightmap& have, const content::Heightmap& want, int& moved,
                 std::string& why);

/// Whether two level files say the same, their fractional numbers up to libm's last bits; adds the
/// numbers that moved to moved.
bool NearLevel(const nlohmann::json& have, const nlohmann::json& want, int& moved);

}  // namespace make_world
