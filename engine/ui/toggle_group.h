#pragma once

#include <vector>

#include "engine/scene/component.h"

namespace engine {

class Toggle;

/// Makes its toggles exclusive: at most one is on. Toggles join by pointing their `group` at it.
class ToggleGroup : public Behaviour {
public:
    /// When false, the last toggle on cannot be switched off by the player.
    bool allowSwitchOff = false;

    /// The active, enabled toggles of the scene that point at this group, in scene order.
    std::vector<Toggle*> ActiveToggles() const;
    bool AnyTogglesOn() const;
    /// Turns every other toggle of the group off (with or without their listeners).
    void NotifyToggleOn(Toggle& toggle, bool notify);
};

}  // namespace engine
