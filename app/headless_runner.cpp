#include "app/headless_runner.h"

#include <climits>
#include <cstdlib>
#include <optional>

#include "app/audio_recording.h"
#include "app/autopilot.h"
#include "app/canvas_export.h"
#include "app/scripted_clicks.h"
#include "content/build_list.h"
#include "engine/core/engine_loop.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"

namespace app {

int RunHeadless(const RunOptions& options) {
    // A malformed click is a mistake in the script: the run it describes cannot happen.
    ScriptedClicks clicks;
    for (const std::string& click : options.clicks) {
        if (!clicks.Add(click))
            return 2;
    }
    engine::SetPrefsFile(engine::PrefsFileIn(options.dataDir));
    engine::EngineSettings settings;
    settings.frameSeconds = options.frameSeconds > 0.0f  ? options.frameSeconds
                            : options.autopilot ? kAutopilotFrameSeconds
                                                : 1.0f / 60.0f;
    engine::Engine engine(content::BuildList(), settings);
    if (!engine.Start(0)) {
        engine::Log::Error("the boot scene could not be opened");
        return 1;
    }
    // Scripted presses happen at the start of a frame, where a real click would be sampled.
    engine.AddFrameBeginHook([&clicks] { clicks.Step(); });
    std::optional<Autopilot> pilot;
    if (options.autopilot) {
        AutopilotSettings pilotSettings;
        pilotSettings.levels = options.levels;
        pilot.emplace(pilotSettings);
        engine.AddFrameBeginHook([&engine, &pilot] {
            pilot->Step();
            if (pilot->Done() || pilot->Failed()) {
                engine.RequestQuit();
            }
        });
    }
    // The canvas is written while the level is still loaded: a quit unloads it at the end of the frame
    // that asked for it.
    bool exported = options.exportCanvas.empty();
    bool exportFailed = false;
    auto exportCanvas = [&] {
        if (!exported) {
            exported = true;
            exportFailed = !ExportGroundCanvas(options.exportCanvas);
        }
    };
    engine.AddFrameEndHook([&] {
        if (engine.QuitRequested())
            exportCanvas();
    });
    std::optional<AudioRecording> recording;
    if (!options.recordAudio.empty()) {
        recording.emplace(options.recordAudio);
        engine.AddFrameEndHook([&] { recording->Step(engine::Time::UnscaledDeltaTime()); });
    }
    // Without a frame count a plain run shows the hand-over to the menu; the autopilot plays until
    // it is done.
    const int frames = options.frames > 0 ? options.frames : (pilot ? INT_MAX : 600);
    engine.RunFrames(frames);
    exportCanvas();
    if (recording)
        recording->Finish();
    engine.Shutdown();
    engine::Log::Info("run ended after " + std::to_string(engine::Time::FrameCount()) + " frames");
    if (exportFailed) {
        return 1;
    }
    if (pilot) {
        if (pilot->Failed()) {
            return 1;
        }
        if (options.levels > 0 && pilot->FinishedLevels() < options.levels) {
            engine::Log::Error("autopilot: finished " + std::to_string(pilot->FinishedLevels()) + " of " +
                               std::to_string(options.levels) + " levels");
            return 1;
        }
    }
    return 0;
}

}  // namespace app
