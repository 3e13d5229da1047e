#pragma once

#include <string>
#include <vector>

#include "platform/gpu/gl_program.h"
#include "platform/sdl/window_settings.h"

struct SDL_Window;
union SDL_Event;

namespace platform::sdl {

class EventSink;

/// The game's SDL window and its GL context: OpenGL ES 3.0 where the driver offers it, else
/// desktop OpenGL 3.3 core (the environment variable OFFROAD_GL=core asks for desktop GL first).
/// Pumps SDL's events once per frame and hands each to every sink, except the presses of the
/// window's own keys: F11 and Alt+Return toggle fullscreen, F12 asks for a screenshot, F3 shows or
/// hides the stats.
class SdlWindow {
public:
    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// Opens the window with a current GL context; false with the reason in `error` otherwise.
    bool Open(const WindowSettings& settings, std::string& error);
    void Close();
    bool IsOpen() const { return mWindow != nullptr; }
    gpu::GlFlavour Flavour() const { return mFlavour; }
    /// "OpenGL ES 3.2 Mesa ... (llvmpipe ...)": what the driver says it is.
    const std::string& Description() const { return mDescription; }

    /// Adds a receiver of the window's events (not owned), after those added before.
    void AddSink(EventSink* sink) { mSinks.push_back(sink); }
    /// Pumps every pending event; false once the window was asked to close.
    bool Pump();
    /// Waits up to that many milliseconds for an event (a minimised window idles here), then pumps.
    bool WaitAndPump(int milliseconds);
    /// Shows the drawn frame.
    void Present();

    /// The window's size in screen coordinates (smaller than the drawable on high-density screens).
    int Width() const;
    int Height() const;
    /// The display's refresh rate in hertz (60 when it does not say).
    int RefreshRate() const;
    int DrawableWidth() const;
    int DrawableHeight() const;
    bool Minimised() const { return mMinimised; }
    bool Focused() const { return mFocused; }
    bool Fullscreen() const { return mFullscreen; }
    void SetFullscreen(bool fullscreen);
    /// True once after F12 was pressed.
    bool TakeScreenshotRequest();
    /// True once after F3 (show or hide the stats) was pressed.
    bool TakeStatsToggle();

private:
    bool CreateWith(const WindowSettings& settings, gpu::GlFlavour flavour, std::string& error);
    void Handle(const SDL_Event& event);

    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;
    gpu::GlFlavour mFlavour = gpu::GlFlavour::Es30;
    std::string mDescription;
    std::vector<EventSink*> mSinks;
    bool mVideoStarted = false;
    bool mCloseRequested = false;
    bool mMinimised = false;
    bool mFocused = true;
    bool mFullscreen = false;
    bool mScreenshotRequested = false;
    bool mStatsToggled = false;
};

}  // namespace platform::sdl
