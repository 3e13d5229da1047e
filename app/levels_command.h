#pragma once

#include <filesystem>
#include <ostream>

namespace app {

/// `offroad levels check`: validates every level file of the build (levels/level_NN.json under the
/// content folder) with its heightmap, and that no two level scenes share a heightmap. Prints one
/// line per problem, naming the file and the field, and a summary; 0 when all is well, else 1.
int LevelsCheck(const std::filesystem::path& contentDir, std::ostream& out);

}  // namespace app
