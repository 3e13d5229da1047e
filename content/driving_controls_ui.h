#pragma once

#include "content/ui_builder.h"
#include "game/race/on_screen_driving_controls.h"

namespace content {

/// The race's on-screen driving controls for the four controller modes under the race screen, and
/// the component that reads them, the keyboard and the pad (on an object of its own, so it keeps
/// running while the widgets are hidden). The widgets hide while the finish panel is shown.
game::OnScreenDrivingControls* BuildOnScreenDrivingControls(engine::Scene& scene, UiBuilder& build,
                                                            engine::GameObject* raceScreen,
                                                            engine::GameObject* finishPanel);

}  // namespace content
