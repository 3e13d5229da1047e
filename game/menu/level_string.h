#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

/// The text form of a level: scene build index, start position and level index as decimal
/// integers joined by single commas, e.g. "2,1,0".
std::string MakeLevelString(int sceneNumber, int positionNumber, int levelIndex);

/// Splits a level string at every comma and parses each piece as a decimal integer (surrounding
/// spaces and a sign allowed, within the 32-bit range). Returns every number, or nothing when a
/// piece is not a decimal integer. Callers decide what too few numbers mean.
std::optional<std::vector<int>> ParseLevelNumbers(std::string_view text);

}  // namespace game
