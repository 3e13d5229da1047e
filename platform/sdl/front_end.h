#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/interface_overlay.h"
#include "platform/gpu/scene_renderer.h"
#include "platform/sdl/front_end_service.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/window_settings.h"

namespace engine {
class Scene;
}

namespace platform::gpu {
class OverlayDrawer;
}

namespace platform::sdl {

/// Settings of the desktop front end.
struct FrontEndSettings {
    WindowSettings window;
    /// The interface's faces (the game's are in its content folder); none named: texts are not drawn.
    interface::FontAtlasSettings font;
    /// Show the frame's counts over the picture and log them once a second (F3 toggles).
    bool stats = false;
    /// Where F12 writes its screenshots.
    std::filesystem::path screenshotFolder = ".";
    /// Pause when the window loses focus (a minimised window always pauses). Scripted runs keep
    /// running so a script does not stall behind another window.
    bool suspendOnFocusLoss = true;
};

/// The window, its renderer and the services beside them, driven one frame at a time by the runner:
/// BeginFrame (events to every sink, services stepped, the engine's screen size set), the engine's
/// frame, Draw (the scene, the overlays, F12's screenshot), Present.
class FrontEnd {
public:
    FrontEnd() = default;
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    /// Opens the window and readies the renderer; false, with the reason logged, when the driver
    /// offers no usable GL.
    bool Open(const FrontEndSettings& settings);
    /// Logs the run's totals and closes the window; done once.
    void Close();

    /// Registers a service: it gets the window's events (in the order services were added), its
    /// steps before and after each engine frame, the suspension (told at once when the front end is
    /// suspended already) and is kept until the front end closes.
    void AddService(std::shared_ptr<FrontEndService> service);
    /// Adds something drawn over the scene (not owned), such as the user interface.
    void AddOverlay(gpu::OverlayDrawer* overlay) { mRenderer.AddOverlay(overlay); }

    /// Pumps the window's events, decides the suspension and steps the services before the
    /// engine's frame; false once the window was asked to close.
    bool BeginFrame();
    /// Steps the services after the engine's frame (the runner calls it at the frame's end).
    void EndFrame();
    /// The one rule of suspension: the window is minimised, or it lost the focus and the settings
    /// suspend on that. While suspended the runner neither runs nor draws the game and the services
    /// hold (sound stops where it is).
    bool Suspended() const { return mSuspended; }
    /// Waits a little for the window to come back; false once it was asked to close.
    bool Idle();
    /// Draws the scene (null: nothing but the background) and the overlays; writes F12's screenshot.
    void Draw(engine::Scene* scene);
    /// Writes what Draw drew as a PNG.
    bool Screenshot(const std::string& path);
    /// Shows the drawn frame.
    void Present();

    SdlWindow& Window() { return mWindow; }
    gpu::SceneRenderer& Renderer() { return mRenderer; }

private:
    void UpdateSuspension();
    void LogStats();

    FrontEndSettings mSettings;
    SdlWindow mWindow;
    gpu::SceneRenderer mRenderer;
    gpu::InterfaceOverlay mInterface;
    bool mShowStats = false;
    std::vector<std::shared_ptr<FrontEndService>> mServices;
    bool mOpen = false;
    bool mSuspended = false;
    int mWidth = 0;
    int mHeight = 0;
    std::chrono::steady_clock::time_point mStatsSince;
    int mStatsFrames = 0;
    double mStatsCpu = 0.0;
    int mScreenshotNumber = 0;
    // With vsync asked for, frames last at least a refresh even where the driver does not wait
    // (offscreen, some virtual displays): the game does not spin the CPU for frames nobody sees.
    double mMinFrameSeconds = 0.0;
    std::chrono::steady_clock::time_point mLastPresent;
};

}  // namespace platform::sdl
