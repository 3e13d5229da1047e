#pragma once

#include "engine/scene/scene.h"

namespace content {

/// Names of the main menu's buttons that scripts and the autopilot press.
namespace menu_buttons {
inline constexpr const char* Start = "Start";
inline constexpr const char* LevelSelect = "LevelSelect";
}  // namespace menu_buttons

/// Build index 1: the main menu.
void BuildMenuScene(engine::Scene& scene);

}  // namespace content
