#pragma once

#include <glm/glm.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/ui/color_block.h"
#include "engine/ui/graphic.h"

namespace engine {

/// The state a selectable widget shows.
/// Selected: it holds the keyboard and pad focus.
enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

/// Base of the widgets the player presses (button, toggle, slider): the interactable flag, the
/// colour block and its target graphic, and the pointer states the event system drives.
class Selectable : public Behaviour {
public:
    ColorBlock colors;
    /// Played on every click that does the widget's action; may be empty.
    Ref<AudioSource> clickSound;
    /// The graphic the tint applies to (usually the image on the same object); may be empty.
    Ref<Graphic> targetGraphic;

    bool Interactable() const { return mInteractable; }
    void SetInteractable(bool interactable);
    /// Interactable, enabled and on an active object: only then does a press do anything.
    bool IsInteractable() const;

    SelectionState State() const;
    /// The colour block's tint for the current state, times the multiplier.
    glm::vec4 Tint() const;

    /// A complete click (pointer pressed and released over the widget): does the widget's action
    /// when it is interactable. Returns false, doing nothing, when it is not.
    bool Click();

    // Driven by the event system (or any front end) as the pointer moves and presses.
    void PointerEnter() { mHovered = true; }
    void PointerExit() { mHovered = false; }
    void PointerDown() { mPressed = true; }
    void PointerUp() { mPressed = false; }
    /// Every frame from the press to the release: where the pointer that pressed the widget is now
    /// (screen pixels), over the widget or not. A slider follows it.
    void PointerHeld(const glm::vec2& screenPoint) {
        if (IsInteractable())
            OnPointerHeld(screenPoint);
    }

    /// The keyboard and pad focus is on this widget (a focus navigator moves it).
    bool Focused() const { return mFocused; }
    void SetFocused(bool focused) { mFocused = focused; }

protected:
    /// The widget's action on a click; called only when interactable.
    virtual void OnClick() {}
    /// The widget's answer to a held pointer; called only when interactable.
    virtual void OnPointerHeld(const glm::vec2&) {}

private:
    bool mInteractable = true;
    bool mHovered = false;
    bool mPressed = false;
    bool mFocused = false;
};

}  // namespace engine
