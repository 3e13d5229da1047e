/*
 * Walks the level scenes of the build by index, gathers the problems of each file, prints them and
 * sums them up in the exit code. One map carried across the loop finds heightmaps used twice.
 */
#include "app/levels_command.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "content/build_list.h"
#include "content/level_check.h"

namespace app {

int LevelsCheck(const std::filesystem::path& contentDir, std::ostream& out) {
    int problems = 0;
    // Maps each heightmap path to the first level file that used it.
    std::map<std::filesystem::path, std::string> heightmapOwners;
    for (int index = content::kFirstLevelScene; index < content::kFirstLevelScene + content::kLevelScenes;
         ++index) {
        char name[32];
        // Two digits at least: index 3 gives level_03.json.
        std::snprintf(name, sizeof name, "level_%02d.json", index);
        const std::filesystem::path file = contentDir / "levels" / name;
        std::vector<std::string> found;
        // Called for the problems it appends to found; its result is not needed.
        content::LoadLevel(file, contentDir, found);
        std::string error;
        if (std::optional<content::LevelLayout> layout = content::LoadLevelLayout(file, error)) {
            // Normalised so that two spellings of one path, such as a/../b and b, meet as the same
            // key.
            const std::filesystem::path map =
                content::HeightmapFile(layout->terrain, contentDir).lexically_normal();
            // emplace keeps the first owner, so a third file sharing the map is also reported
            // against the first.
            auto [owner, added] = heightmapOwners.emplace(map, name);
            if (!added) {
                found.push_back("level file '" + std::string(name) +
                                "': field 'terrain.heightmap' is the heightmap of '" + owner->second +
                                "' too; every scene has its own");
            }
        }
        for (const std::string& problem : found) {
            out << problem << "\n";
        }
        problems += static_cast<int>(found.size());
    }
    if (problems > 0) {
        out << "levels check: " << problems << " problem(s) in " << contentDir.string() << "\n";
        return 1;
    }
    out << "levels check: " << content::kLevelScenes << " level files and their heightmaps in "
        << contentDir.string() << " are good\n";
    return 0;
}

}  // namespace app
