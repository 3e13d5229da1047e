#pragma once

namespace platform::desktop {
class DesktopFrontEnd;
}

namespace app {

/// Makes the desktop front end's services beside the window (input devices, the sound device, the
/// user interface's drawing) and hands them to the front end. Called once the window and the
/// engine exist, before the first scene opens.
void AddDesktopServices(platform::desktop::DesktopFrontEnd& frontEnd);

}  // namespace app
