#pragma once

namespace platform::sdl {
class FrontEnd;
}

namespace app {

/// Makes the desktop front end's services beside the window (the input devices, the sound device),
/// registers them with the front end and gives the engine its input source. Called once the window
/// and the engine exist, before the first scene opens. (The interface over the scene is the front
/// end's own.)
void AddDesktopServices(platform::sdl::FrontEnd& frontEnd);

}  // namespace app
