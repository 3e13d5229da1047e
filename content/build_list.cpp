#include "content/build_list.h"

#include "content/boot_scene.h"
#include "content/level_scene.h"
#include "content/menu_scene.h"

namespace content {

std::vector<engine::SceneDefinition> BuildList() {
    return {
        {"Boot", BuildBootScene},
        {"MainMenu", BuildMenuScene},
        LevelSceneDefinition(2, "Level 1"),
    };
}

}  // namespace content
