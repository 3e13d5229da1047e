#include "platform/vehicle/controller_mode.h"

#include "platform/vehicle/driving_controls.h"

namespace platform {

// The driving controls keep the mode they drive with; this is the same setting, not a copy, so the
// menu's choice is what the controls of the next race read.
void SetControllerMode(int mode) {
    DrivingControls::SetControllerMode(mode);
}

int ControllerMode() {
    return DrivingControls::ControllerMode();
}

void ResetControllerMode() {
    DrivingControls::SetControllerMode(static_cast<int>(ControllerModeKind::Buttons));
}

}  // namespace platform
