#include "platform/sdl/window_pixels.h"

#include <SDL2/SDL.h>

#if defined(OFFROAD_X11)
#include <SDL2/SDL_syswm.h>
#endif

namespace platform::sdl {
namespace {

/// The X11 window's own size; false when the window is not an X11 one.
bool DisplayServerSize(SDL_Window* window, glm::ivec2& size) {
#if defined(OFFROAD_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) {
        return false;
    }
    size = {attributes.width, attributes.height};
    return size.x > 0 && size.y > 0;
#else
    (void)window;
    (void)size;
    return false;
#endif
}

}  // namespace

glm::ivec2 WindowSize(SDL_Window* window) {
    glm::ivec2 size{0};
    if (window == nullptr) {
        return size;
    }
    if (!DisplayServerSize(window, size)) {
        SDL_GetWindowSize(window, &size.x, &size.y);
    }
    return size;
}

glm::ivec2 DrawableSize(SDL_Window* window) {
    glm::ivec2 size{0};
    if (window == nullptr) {
        return size;
    }
    // X11 windows have no separate pixel scale: the drawable is the window.
    if (!DisplayServerSize(window, size)) {
        SDL_GL_GetDrawableSize(window, &size.x, &size.y);
    }
    return size;
}

}  // namespace platform::sdl
