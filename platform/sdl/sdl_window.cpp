/*
 * Opens an SDL window with a GL context, turns SDL's event queue into window state and calls to
 * the sinks, and shows finished frames. Open tries two GL flavours in turn through CreateWith and
 * leaves the context current; Close undoes whatever part of that exists. Pump and WaitAndPump pass
 * each event to Handle, which updates the flags, acts on the window's own keys and forwards the
 * rest. Key presses for stats and screenshots stay pending in flags until the matching Take method
 * collects them.
 */
#include "platform/sdl/sdl_window.h"

#include <cstdlib>
#include <cstring>

#include <SDL2/SDL.h>

#include "engine/log/log.h"
#include "platform/gpu/gl.h"
#include "platform/sdl/event_sink.h"

namespace platform::sdl {
namespace {

std::string GlString(GLenum name) {
    // glGetString returns null when no context is current, and a std::string must not be built
    // from null.
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

}  // namespace

SdlWindow::~SdlWindow() {
    Close();
}

// Makes one attempt with one flavour. On failure neither window nor context is left behind, so
// Open can call it again with the other flavour; mFlavour and mFullscreen change only on success.
bool SdlWindow::CreateWith(const WindowSettings& settings, gpu::GlFlavour flavour, std::string& error) {
    // SDL keeps GL attributes globally between calls, so the profile and version of a failed first
    // attempt are cleared here. They must be set before the window is created, because SDL chooses
    // the window's pixel format from them.
    SDL_GL_ResetAttributes();
    if (flavour == gpu::GlFlavour::Es30) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // With high DPI allowed, the drawable can exceed the window size: at a display scale of 2, a
    // 1280x720 window draws into 2560x1440 pixels.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    mWindow = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               settings.width, settings.height, flags);
    if (mWindow == nullptr) {
        error = std::string("the window cannot be made: ") + SDL_GetError();
        return false;
    }
    mContext = SDL_GL_CreateContext(mWindow);
    if (mContext == nullptr) {
        error = std::string(flavour == gpu::GlFlavour::Es30 ? "no OpenGL ES 3.0 context: "
                                                            : "no OpenGL 3.3 context: ") +
                SDL_GetError();
        SDL_DestroyWindow(mWindow);
        mWindow = nullptr;
        return false;
    }
    mFlavour = flavour;
    mFullscreen = settings.fullscreen;
    return true;
}

bool SdlWindow::Open(const WindowSettings& settings, std::string& error) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video: ") + SDL_GetError();
        return false;
    }
    mVideoStarted = true;
    const char* wanted = std::getenv("OFFROAD_GL");
    // Only the exact value "core" puts desktop GL first; an unset variable or any other text
    // leaves ES first.
    const bool coreFirst = wanted != nullptr && std::strcmp(wanted, "core") == 0;
    const gpu::GlFlavour order[2] = {coreFirst ? gpu::GlFlavour::Core33 : gpu::GlFlavour::Es30,
                                     coreFirst ? gpu::GlFlavour::Es30 : gpu::GlFlavour::Core33};
    std::string firstError;
    // The second attempt runs only if the first fails. Each writes its own string, so when both
    // fail the caller gets both reasons, joined by "; ".
    if (!CreateWith(settings, order[0], firstError) && !CreateWith(settings, order[1], error)) {
        error = firstError + "; " + error;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // Cleared so that a later Close does not give back the video subsystem a second time; SDL
        // counts its starts and quits.
        mVideoStarted = false;
        return false;
    }
    // The swap interval and the GL strings read below both need a current context.
    SDL_GL_MakeCurrent(mWindow, mContext);
    if (SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0) != 0 && settings.vsync) {
        engine::Log::Info(
            "window: the driver does not synchronise with the display; the game paces its frames itself");
    }
    mDescription = GlString(GL_VERSION) + " (" + GlString(GL_RENDERER) + ")";
    engine::Log::Info("window: " + std::to_string(DrawableWidth()) + "x" + std::to_string(DrawableHeight()) +
                      ", " + mDescription + ", video driver " + SDL_GetCurrentVideoDriver());
    return true;
}

// Releases in reverse order of creation: context, window, video. Each step checks and clears its
// own member, so repeated calls and a partly opened window are fine.
void SdlWindow::Close() {
    if (mContext != nullptr) {
        SDL_GL_DeleteContext(mContext);
        mContext = nullptr;
    }
    if (mWindow != nullptr) {
        SDL_DestroyWindow(mWindow);
        mWindow = nullptr;
    }
    if (mVideoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        mVideoStarted = false;
    }
}

void SdlWindow::Handle(const SDL_Event& event) {
    bool ownKey = false;
    switch (event.type) {
        case SDL_QUIT:
            mCloseRequested = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                    mMinimised = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    mMinimised = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    mFocused = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    mFocused = true;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    mCloseRequested = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            // A held key sends repeated key-down events; without this check, holding F11 would
            // flip fullscreen again and again.
            if (event.key.repeat != 0) {
                break;
            }
            if (event.key.keysym.sym == SDLK_F11 ||
                (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT) != 0)) {
                SetFullscreen(!mFullscreen);
                ownKey = true;
            } else if (event.key.keysym.sym == SDLK_F12) {
                mScreenshotRequested = true;
                ownKey = true;
            } else if (event.key.keysym.sym == SDLK_F3) {
                mStatsToggled = true;
                ownKey = true;
            }
            break;
        default:
            break;
    }
    // The window's own key presses are not the game's (Alt+Return must not also press Return).
    if (ownKey) {
        return;
    }
    // Sinks run in the order they were added. A sink must not call AddSink from HandleEvent, since
    // growing the vector would invalidate this loop.
    for (EventSink* sink : mSinks) {
        sink->HandleEvent(event);
    }
}

bool SdlWindow::Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        Handle(event);
    }
    // The flag is not cleared here, so after one close request every later Pump returns false too.
    return !mCloseRequested;
}

bool SdlWindow::WaitAndPump(int milliseconds) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, milliseconds) != 0) {
        // The wait has already taken this event off the queue, so Pump would not see it.
        Handle(event);
    }
    return Pump();
}

void SdlWindow::Present() {
    if (mWindow != nullptr) {
        SDL_GL_SwapWindow(mWindow);
    }
}

int SdlWindow::Width() const {
    int w = 0;
    if (mWindow != nullptr) {
        SDL_GetWindowSize(mWindow, &w, nullptr);
    }
    return w;
}

int SdlWindow::Height() const {
    int h = 0;
    if (mWindow != nullptr) {
        SDL_GetWindowSize(mWindow, nullptr, &h);
    }
    return h;
}

int SdlWindow::RefreshRate() const {
    SDL_DisplayMode mode;
    // SDL reports a rate of 0 when it is unknown, which takes the same fallback as a missing
    // window or a failed query.
    if (mWindow != nullptr && SDL_GetWindowDisplayMode(mWindow, &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return 60;
}

int SdlWindow::DrawableWidth() const {
    int w = 0;
    int h = 0;
    if (mWindow != nullptr) {
        SDL_GL_GetDrawableSize(mWindow, &w, &h);
    }
    return w;
}

int SdlWindow::DrawableHeight() const {
    int w = 0;
    int h = 0;
    if (mWindow != nullptr) {
        SDL_GL_GetDrawableSize(mWindow, &w, &h);
    }
    return h;
}

void SdlWindow::SetFullscreen(bool fullscreen) {
    if (mWindow == nullptr || fullscreen == mFullscreen) {
        return;
    }
    if (SDL_SetWindowFullscreen(mWindow, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        engine::Log::Warning(std::string("window: fullscreen cannot be switched: ") + SDL_GetError());
        return;
    }
    // Recorded only after SDL accepts the switch, so after a failure the next toggle asks for the
    // same mode again.
    mFullscreen = fullscreen;
}

// Reading clears the flag, so several presses between two calls count as one.
bool SdlWindow::TakeStatsToggle() {
    const bool toggled = mStatsToggled;
    mStatsToggled = false;
    return toggled;
}

bool SdlWindow::TakeScreenshotRequest() {
    const bool requested = mScreenshotRequested;
    mScreenshotRequested = false;
    return requested;
}

}  // namespace platform::sdl
