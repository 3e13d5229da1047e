#pragma once

#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace game {

/// One of the 100 levels of the level list; its index in the menu's list is the level index.
struct LevelSetting {
    /// Cleared on every level at menu start-up: every level is open.
    bool locked = true;
    /// The level's button; the image on its object shows the highlight colour.
    engine::Ref<engine::Button> panel;
    /// Marks a locked level; hidden on every level.
    engine::Ref<engine::Image> lockImage;
    /// Scene build index and start position of the level, for the scene's own use.
    int ScenesNumber = 0;
    int PositionNumber = 0;
};

}  // namespace game
