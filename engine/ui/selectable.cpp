/*
 * Works out the state from the flags each time it is asked for, and the tint from that state, so
 * there is no stored state to keep in step. The order of the tests sets the priority: disabled,
 * pressed, focused, then hovered. Click applies the same interactable test before the sound and
 * the action.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

namespace engine {

void Selectable::SetInteractable(bool interactable) {
    mInteractable = interactable;
    // Drops a press in progress, so the widget does not come back pressed when it is made
    // interactable again; hover and focus stay.
    if (!interactable)
        mPressed = false;
}

bool Selectable::IsInteractable() const {
    return mInteractable && IsActiveAndEnabled();
}

SelectionState Selectable::State() const {
    if (!IsInteractable())
        return SelectionState::Disabled;
    if (mPressed)
        return SelectionState::Pressed;
    if (mFocused)
        return SelectionState::Selected;
    if (mHovered)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

glm::vec4 Selectable::Tint() const {
    glm::vec4 tint = colors.normalColor;
    switch (State()) {
        case SelectionState::Normal:
            break;
        case SelectionState::Highlighted:
            tint = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            tint = colors.pressedColor;
            break;
        case SelectionState::Selected:
            tint = colors.selectedColor;
            break;
        case SelectionState::Disabled:
            tint = colors.disabledColor;
            break;
    }
    // The multiplier scales alpha too, and a value below 1 counts as 1.
    return tint * std::clamp(colors.colorMultiplier, 1.0f, 5.0f);
}

bool Selectable::Click() {
    if (!IsInteractable())
        return false;
    if (AudioSource* sound = clickSound.Get())
        sound->Play();
    OnClick();
    return true;
}

}  // namespace engine
