#pragma once

#include "engine/core/ref.h"
#include "engine/scene/game_object.h"

namespace game {

/// The panel objects of the main menu, set in the scene.
struct MenuPanels {
    engine::Ref<engine::GameObject> MainMenu;           ///< the main panel
    engine::Ref<engine::GameObject> SelectVehicle;      ///< the garage
    engine::Ref<engine::GameObject> CustomSelectLevel;  ///< first level-select panel
    engine::Ref<engine::GameObject> LeagueSelectLevel;  ///< second level-select panel (refreshes the list)
    engine::Ref<engine::GameObject> Settings;           ///< shown and hidden by SettingActive only
};

}  // namespace game
