#pragma once

#include <vector>

#include "engine/scene/scene_manager.h"

namespace content {

/// The build's scenes by index: 0 boot, 1 main menu, 2 and up the level scenes.
std::vector<engine::SceneDefinition> BuildList();

}  // namespace content
