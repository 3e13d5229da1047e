#include "content/build_list.h"

#include <string>

#include "content/boot_scene.h"
#include "content/level_scene.h"
#include "content/menu_scene.h"

namespace content {

std::vector<engine::SceneDefinition> BuildList() {
    std::vector<engine::SceneDefinition> list = {
        {"Boot", BuildBootScene},
        {"MainMenu", BuildMenuScene},
    };
    // Ten level scenes of ten start positions each: scene 2 + k holds levels 10k + 1 to 10k + 10.
    for (int index = kFirstLevelScene; index < kFirstLevelScene + kLevelScenes; ++index) {
        const int firstLevel = (index - kFirstLevelScene) * 10 + 1;
        list.push_back(LevelSceneDefinition(
            index, "Levels " + std::to_string(firstLevel) + "-" + std::to_string(firstLevel + 9)));
    }
    return list;
}

}  // namespace content
