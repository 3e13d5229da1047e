#pragma once

namespace engine {
class Engine;
}

namespace platform::sdl {
class FrontEnd;
}

namespace app {

/// Makes the desktop front end's services beside the window (the input devices, the sound device)
/// and hands them to the front end and the engine. Called once the window and the engine exist,
/// before the first scene opens. (The interface over the scene is the front end's own.)
void AddDesktopServices(platform::sdl::FrontEnd& frontEnd, engine::Engine& engine);

}  // namespace app
