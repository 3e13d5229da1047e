/*
 * Polls one key each frame and forwards its press to the click listeners of the button beside it.
 */
#include "game/race/run_button.h"

#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"

namespace game {

void RunButton::Update() {
    // An unassigned key leaves before the input query and the component lookup.
    if (keyPress == engine::KeyCode::None || !engine::Input::GetKeyDown(keyPress)) {
        return;
    }
    auto* button = GetGameObject()->GetComponent<engine::Button>();
    if (!button) {
        engine::Log::Error("RunButton: '" + GetGameObject()->Name() + "' has no button");
        return;
    }
    button->onClick.Invoke();
}

}  // namespace game
