#include "engine/ui/toggle.h"

#include "engine/ui/toggle_group.h"

namespace engine {

void Toggle::Set(bool on, bool notify) {
    if (mIsOn == on)
        return;
    mIsOn = on;
    ToggleGroup* owner = group.Get();
    if (owner) {
        // The group keeps its last toggle on unless it allows none, and switches the others off
        // before this toggle reports, so listeners see the old choice go before the new one comes.
        if (mIsOn || (!owner->AnyTogglesOn() && !owner->allowSwitchOff)) {
            mIsOn = true;
            owner->NotifyToggleOn(*this, notify);
        }
    }
    if (notify)
        onValueChanged.Invoke(mIsOn);
}

}  // namespace engine
