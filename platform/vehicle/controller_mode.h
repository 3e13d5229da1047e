#pragma once

namespace platform {

/// The vehicle package's on-screen driving controls.
enum class ControllerModeKind : int { Buttons = 0, Tilt = 1, SteeringWheel = 2, Joystick = 3 };

/// Sets the controller mode of the driving controls: 0 buttons, 1 tilt, 2 steering wheel,
/// 3 joystick. The package keeps it for the rest of the run (it is not saved). Any other value is
/// logged and ignored.
void SetControllerMode(int mode);
/// The controller mode in force; 0 (buttons) until set.
int ControllerMode();
/// Back to buttons (a new run in tests).
void ResetControllerMode();

}  // namespace platform
