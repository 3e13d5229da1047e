#pragma once

#include <glm/glm.hpp>

struct SDL_Window;

namespace platform::sdl {

/// The window's size in screen coordinates as the display has it. SDL reports the size it asked
/// for, which a display without a window manager (or one that ignores the request) never grants to
/// a fullscreen switch; on X11 the display server itself is asked.
glm::ivec2 WindowSize(SDL_Window* window);

/// The size in pixels of what GL draws into, with the same care: the frame, the viewport and the
/// pointer's mapping follow it.
glm::ivec2 DrawableSize(SDL_Window* window);

}  // namespace platform::sdl
