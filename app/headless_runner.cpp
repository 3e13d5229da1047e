#include "app/headless_runner.h"

#include <cstdlib>

#include "app/scripted_clicks.h"
#include "content/build_list.h"
#include "engine/core/engine_loop.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"

namespace app {

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "offroad";
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "offroad";
    }
    return std::filesystem::path("offroad-data");
}

int RunHeadless(const RunOptions& options) {
    engine::SetPrefsFile(engine::PrefsFileIn(options.dataDir));
    engine::EngineSettings settings;
    settings.frameSeconds = options.frameSeconds;
    engine::Engine engine(content::BuildList(), settings);
    if (!engine.Start(0)) {
        engine::Log::Error("the boot scene could not be opened");
        return 1;
    }
    // Scripted presses happen at the start of a frame, where a real click would be sampled.
    ScriptedClicks clicks;
    for (const std::string& click : options.clicks) clicks.Add(click);
    engine.AddFrameBeginHook([&clicks] { clicks.Step(engine::Time::Now()); });
    // Without a frame count the run goes on until something asks it to end.
    const int frames = options.frames > 0 ? options.frames : 600;
    engine.RunFrames(frames);
    engine.Shutdown();
    engine::Log::Info("run ended after " + std::to_string(engine::Time::FrameCount()) + " frames");
    return 0;
}

}  // namespace app
