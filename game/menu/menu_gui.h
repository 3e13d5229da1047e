#pragma once

#include "engine/core/ref.h"
#include "engine/scene/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace game {

/// The widgets of the main menu, set in the scene. Only `wheelColor` may be left empty; the menu
/// logs any other missing widget once and skips what needs it.
struct MenuGUI {
    engine::Ref<engine::Text> GameScore;  ///< coin balance, every frame
    engine::Ref<engine::Text> VehicleName;
    engine::Ref<engine::Text> VehiclePrice;
    engine::Ref<engine::Slider> VehicleSpeed;  ///< rating bars: rating / 100
    engine::Ref<engine::Slider> VehicleBraking;
    engine::Ref<engine::Slider> VehicleNitro;
    engine::Ref<engine::Slider> sensitivity;
    engine::Ref<engine::Toggle> audio;  ///< on: sound on
    engine::Ref<engine::Toggle> music;  ///< on: music plays
    engine::Ref<engine::Toggle> ButtonMode;
    engine::Ref<engine::Toggle> AccelMode;
    engine::Ref<engine::Toggle> WhellMode;
    engine::Ref<engine::Toggle> JostickMode;
    /// Optional: its object is shown on the main panel and hidden while paging vehicles.
    engine::Ref<engine::Image> wheelColor;
    engine::Ref<engine::Image> loadingBar;
    engine::Ref<engine::GameObject> loading;
    /// Shown while the garage shows an owned vehicle.
    engine::Ref<engine::GameObject> customizeVehicle;
};

}  // namespace game
