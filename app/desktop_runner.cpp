#include "app/desktop_runner.h"

#include <chrono>
#include <climits>

#include "app/desktop_services.h"
#include "app/run_script.h"
#include "app/scripted_screenshots.h"
#include "content/build_list.h"
#include "content/content_paths.h"
#include "engine/core/engine_loop.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "game/state/saved_keys.h"
#include "platform/sdl/front_end.h"

namespace app {

int RunWindowed(const RunOptions& options) {
    platform::sdl::FrontEndSettings desktop;
    desktop.window.width = options.windowWidth;
    desktop.window.height = options.windowHeight;
    desktop.window.fullscreen = options.fullscreen;
    desktop.window.vsync = options.vsync;
    desktop.stats = options.stats;
    desktop.font = platform::interface::FontAtlasSettings::InFolder(content::FontDir());
    desktop.screenshotFolder = options.dataDir;
    // A script runs on whatever window has the focus.
    desktop.suspendOnFocusLoss =
        options.frames == 0 && !options.autopilot && options.clicks.empty() && options.screenshots.empty();

    // A malformed click or screenshot is a mistake in the script: the run it describes cannot happen.
    RunScript script(options);
    ScriptedScreenshots shots;
    for (const std::string& spec : options.screenshots) {
        if (!shots.Add(spec)) {
            return 2;
        }
    }
    if (!script.Valid()) {
        return 2;
    }
    platform::sdl::FrontEnd frontEnd;
    if (!frontEnd.Open(desktop)) {
        return 1;
    }

    engine::Prefs().SetSettings(game::SavedGameStoreSettings());
    engine::SetPrefsFile(engine::PrefsFileIn(options.dataDir));
    engine::EngineSettings settings;
    settings.frameSeconds = options.frameSeconds;
    engine::Engine engine(content::BuildList(), settings);
    // The services' steps after each frame come first at the frame's end: the sound mirrors the
    // frame's state before the script's hooks and the drawing.
    engine.AddFrameEndHook([&frontEnd] { frontEnd.EndFrame(); });
    AddDesktopServices(frontEnd);
    if (!engine.Start(0)) {
        engine::Log::Error("the boot scene could not be opened");
        return 1;
    }
    script.Attach(engine);
    bool shotFailed = false;
    // The front end draws after the frame's late update, scene changes and the script's own hooks.
    engine.AddFrameEndHook([&] {
        engine::Scene* scene = engine.Scenes().ActiveScene();
        frontEnd.Draw(scene);
        for (const std::string& path : shots.Due(script.ClockSeconds(engine::Time::UnscaledNow()))) {
            shotFailed = !frontEnd.Screenshot(path) || shotFailed;
        }
        frontEnd.Present();
    });

    using Clock = std::chrono::steady_clock;
    const int limit = options.frames > 0 ? options.frames : INT_MAX;
    // Pictures without a frame count: the run is there to take them.
    const bool endAfterShots = options.frames == 0 && shots.Pending() > 0;
    int frames = 0;
    Clock::time_point last = Clock::now();
    while (!engine.QuitRequested() && frames < limit) {
        if (!frontEnd.BeginFrame()) {
            // Closing the window quits as the game's own exit does: quit handlers at the frame's end.
            engine.RequestQuit();
        }
        if (frontEnd.Suspended() && !engine.QuitRequested()) {
            frontEnd.Idle();
            last = Clock::now();
            continue;
        }
        const Clock::time_point now = Clock::now();
        // The engine caps a long frame (a stall, a debugger) as it caps every frame. A frame duration
        // given on the command line makes a windowed run play the same game on any machine, as a
        // headless run does (recordings, tests on a slow or busy machine).
        const float measured = std::chrono::duration<float>(now - last).count();
        const float seconds = options.frameSeconds > 0.0f ? options.frameSeconds : measured;
        last = now;
        engine.Tick(seconds);
        ++frames;
        if (endAfterShots && shots.Pending() == 0) {
            engine.RequestQuit();
        }
    }
    script.ExportCanvas();
    engine.Shutdown();
    engine::Prefs().Close();
    engine::Log::Info("run ended after " + std::to_string(engine::Time::FrameCount()) + " frames");
    if (shots.Pending() > 0) {
        engine::Log::Warning(std::to_string(shots.Pending()) +
                             " screenshot(s) not taken: the run ended first");
    }
    // The input devices go with the window.
    engine::Input::SetSource(nullptr);
    frontEnd.Close();
    const int code = script.ExitCode();
    return code != 0 ? code : (shotFailed || shots.Pending() > 0 ? 1 : 0);
}

}  // namespace app
