/*
 * Finds the members by searching the scene on each call, so there is no list to update when a
 * toggle joins or leaves.
 */
#include "engine/ui/toggle_group.h"

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/toggle.h"

namespace engine {

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    GameObject* owner = GetGameObject();
    if (!owner || !owner->GetScene())
        return out;
    for (Toggle* t : owner->GetScene()->FindComponents<Toggle>(true)) {
        if (t->group.Get() == this)
            out.push_back(t);
    }
    return out;
}

bool ToggleGroup::AnyTogglesOn() const {
    for (Toggle* t : Toggles()) {
        if (t->IsOn())
            return true;
    }
    return false;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    // The given toggle must already be on: unless allowSwitchOff is set, switching another off
    // checks AnyTogglesOn, and with none on that toggle would turn itself back on.
    for (Toggle* t : Toggles()) {
        if (t == &toggle)
            continue;
        if (notify)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
}

}  // namespace engine
