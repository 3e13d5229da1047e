#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace game {

/// The finish of a level: opens the finish panel, stops the clock, freezes the player's vehicle,
/// lowers the sound and advances the saved progress to the following level. The level scene binds
/// FinishPanelOpen to the action that ends the race (the last checkpoint's).
class FinishPanel : public engine::Behaviour {
public:
    /// Listener volume after the finish with the sound on.
    static constexpr float kFinishVolume = 0.3f;

    /// The finish panel (result texts and buttons); inactive as authored.
    engine::Ref<engine::GameObject> FinishPanel1;
    /// The panel's next-level button; hidden after the last level, and whenever the level the
    /// progress now names has no scene in the build.
    engine::Ref<engine::GameObject> FinisNextLevelButton;

    /// Opens the panel and advances the progress by one level. No guard: a second call advances it
    /// again. Stops at a missing reference or vehicle (logged), before the progress is written.
    void FinishPanelOpen();
};

}  // namespace game
