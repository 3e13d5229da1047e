#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/selectable.h"

namespace engine {

class ToggleGroup;

/// An on/off switch. A click flips it. In a group, turning one toggle on turns the others off
/// first (their onValueChanged runs before this one's), and the last toggle on stays on unless
/// the group allows switching all off.
class Toggle : public Selectable {
public:
    /// Called with the new state whenever the state changes through SetIsOn or a click.
    Event<bool> onValueChanged;
    /// The group this toggle belongs to; may be empty.
    Ref<ToggleGroup> group;

    bool IsOn() const { return mIsOn; }
    /// Changes the state and calls onValueChanged when it changed (the group may keep it on).
    void SetIsOn(bool on) { Set(on, true); }
    /// Changes the state without calling any listener (scene set-up, restoring saved values).
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

protected:
    void OnClick() override { SetIsOn(!mIsOn); }

private:
    void Set(bool on, bool notify);
    bool mIsOn = false;
};

}  // namespace engine
