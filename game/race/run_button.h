#pragma once

#include "engine/input/key_code.h"
#include "engine/scene/component.h"

namespace game {

/// Presses the button on its own object from the keyboard: in a frame in which keyPress went down
/// it calls the button's click listeners directly, as a click would, even when the button is
/// disabled or not interactable.
class RunButton : public engine::Behaviour {
public:
    /// The key (engine key code) that presses the button.
    int keyPress = engine::KeyCode::None;

    void Update() override;
};

}  // namespace game
