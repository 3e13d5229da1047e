#pragma once

#include "engine/scene/scene.h"

namespace content {

/// Build index 0: the fade overlay, the loading panel with its bar, the status text and the boot
/// controller that hands over to the menu.
void BuildBootScene(engine::Scene& scene);

}  // namespace content
