#pragma once

#include <vector>

#include "engine/scene/component.h"

namespace engine {

class Toggle;

/// Makes its toggles exclusive: at most one is on. Toggles join by pointing their `group` at it.
/// Membership does not depend on being shown: a choice made while the group's panel is hidden (a
/// saved setting restored at start-up) turns the other toggles off as well.
class ToggleGroup : public Behaviour {
public:
    /// When false, the last toggle on cannot be switched off by the player.
    bool allowSwitchOff = false;

    /// The toggles of the scene that point at this group, shown or not, in scene order.
    std::vector<Toggle*> Toggles() const;
    bool AnyTogglesOn() const;
    /// Turns every other toggle of the group off (with or without their listeners).
    void NotifyToggleOn(Toggle& toggle, bool notify);
};

}  // namespace engine
