#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/ui/selectable.h"

namespace game {

/// A panel the focus navigator knows. While it is the shown panel, the back keys press its back
/// button and the press keys, with nothing focused, press its default button.
struct FocusPanel {
    engine::Ref<engine::GameObject> panel;
    /// Pressed by Escape, the pad's right face button and its Start button; may be empty.
    engine::Ref<engine::Selectable> back;
    /// Pressed by Return or the pad's bottom face button when nothing has the focus; where the
    /// focus lands first. May be empty.
    engine::Ref<engine::Selectable> defaultButton;
    /// False for a screen whose arrow keys mean something else (the race screen steers with them):
    /// its back button still works, but no focus shows.
    bool focusable = true;
};

/// Settings of the focus navigator.
struct FocusNavigatorSettings {
    /// Stick travel that counts as a push in a direction.
    float stickThreshold = 0.5f;
    /// Unscaled seconds a held stick waits before it repeats, and between repeats.
    float repeatDelay = 0.4f;
    float repeatInterval = 0.15f;
    /// A left or right key on a focused slider moves its value by this share of its range (1/n).
    int sliderSteps = 20;
};

/// Menu navigation without a pointer: the arrow keys, Tab, the pad's direction pad and its stick
/// move a visible focus between the buttons and switches of the shown panel; Return or the pad's
/// bottom face button presses the focused (or the panel's default) button; Escape or the pad's
/// right face button or Start presses the panel's back button. The focus reaches exactly what a
/// pointer could press: interactable buttons, toggles and sliders of the shown panel that no other widget
/// covers; left and right on a focused slider move its value. A mouse press or touch puts the focus away
/// until a navigation key is used again. Runs on unscaled time, so it works on a paused race.
class FocusNavigator : public engine::Behaviour {
public:
    FocusNavigatorSettings settings;
    /// The panels, topmost first: the first one shown is the one navigated.
    std::vector<FocusPanel> panels;

    /// The widget holding the focus, or null.
    engine::Selectable* Focus() const { return mFocus.Get(); }
    /// The widgets the focus can reach now, in reading order (top row first, left to right).
    std::vector<engine::Selectable*> Reachable() const;
    /// The first shown panel of the list, or null.
    const FocusPanel* ShownPanel() const;

    /// Moves the focus to the nearest reachable widget in that direction (x right, y up), or on in
    /// reading order when there is none that way. Puts the focus on the panel's default widget
    /// when nothing has it yet.
    void Move(glm::vec2 direction);
    /// Moves the focus step places on in reading order, wrapping around.
    void Step(int step);
    /// Clicks the focused widget, or the shown panel's default one. False when nothing was pressed.
    bool Press();
    /// Clicks the shown panel's back button. False when it has none or it cannot be pressed.
    bool Back();

    void Update() override;
    void OnDisable() override;

private:
    void SetFocus(engine::Selectable* widget);
    /// The focus, or the panel's default (or first) widget when the focus is gone.
    engine::Selectable* EnsureFocus(const std::vector<engine::Selectable*>& reachable);
    /// The focus is still on a widget of the shown panel that a pointer could press.
    bool StillReachable() const;
    glm::vec2 StickDirection();

    engine::Ref<engine::Selectable> mFocus;
    /// Set by a navigation key, cleared by a pointer: the focus follows panel changes only then.
    bool mUsingKeys = false;
    glm::vec2 mHeldStick{0.0f};
    double mNextRepeat = 0.0;
};

}  // namespace game
