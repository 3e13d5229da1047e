#pragma once

#include "engine/scene/scene.h"

namespace content {

/// Build index 1: the main menu.
void BuildMenuScene(engine::Scene& scene);

}  // namespace content
