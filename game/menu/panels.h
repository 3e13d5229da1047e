#pragma once

namespace game {

/// The menu panels, by the numbers the menu's buttons pass to MainMenu::CurrentPanel.
enum class Panels : int {
    MainMenu = 0,
    SelectVehicle = 1,
    CustomSelectLevel = 2,
    Settings = 3,
    LeagueSelectLevel = 4,
};

}  // namespace game
