#pragma once

#include <vector>

#include "engine/scene/scene_manager.h"

namespace content {

/// Build index of the first level scene, and how many there are.
inline constexpr int kFirstLevelScene = 2;
inline constexpr int kLevelScenes = 10;

/// The build's scenes by index: 0 boot, 1 main menu, 2 and up the level scenes.
std::vector<engine::SceneDefinition> BuildList();

}  // namespace content
