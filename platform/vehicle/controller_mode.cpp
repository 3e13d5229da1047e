#include "platform/vehicle/controller_mode.h"

#include <string>

#include "engine/log/log.h"

namespace platform {

namespace {
int gMode = static_cast<int>(ControllerModeKind::Buttons);
}

void SetControllerMode(int mode) {
    if (mode < static_cast<int>(ControllerModeKind::Buttons) ||
        mode > static_cast<int>(ControllerModeKind::Joystick)) {
        engine::Log::Warning("controller mode " + std::to_string(mode) +
                             " ignored: 0 buttons, 1 tilt, 2 steering wheel or 3 joystick");
        return;
    }
    gMode = mode;
}

int ControllerMode() {
    return gMode;
}

void ResetControllerMode() {
    gMode = static_cast<int>(ControllerModeKind::Buttons);
}

}  // namespace platform
