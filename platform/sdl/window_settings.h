#pragma once

#include <string>

namespace platform::sdl {

/// How the game's window opens.
struct WindowSettings {
    int width = 1280;  ///< window size in screen units (the drawable may be larger on high DPI)
    int height = 720;
    bool fullscreen = false;  ///< fullscreen on the desktop's resolution
    bool vsync = true;
    std::string title = "Off-Road";
};

}  // namespace platform::sdl
