#include "app/headless_runner.h"

#include <climits>
#include <optional>

#include "app/audio_recording.h"
#include "app/run_script.h"
#include "content/build_list.h"
#include "engine/core/engine_loop.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "game/state/saved_keys.h"

namespace app {

int RunHeadless(const RunOptions& options) {
    // A malformed click is a mistake in the script: the run it describes cannot happen.
    RunScript script(options);
    if (!script.Valid()) {
        return 2;
    }
    engine::Prefs().SetSettings(game::SavedGameStoreSettings());
    engine::SetPrefsFile(engine::PrefsFileIn(options.dataDir));
    engine::EngineSettings settings;
    settings.frameSeconds = options.frameSeconds > 0.0f ? options.frameSeconds
                            : options.autopilot         ? kAutopilotFrameSeconds
                                                        : 1.0f / 60.0f;
    engine::Engine engine(content::BuildList(), settings);
    if (!engine.Start(0)) {
        engine::Log::Error("the boot scene could not be opened");
        return 1;
    }
    script.Attach(engine);
    std::optional<AudioRecording> recording;
    if (!options.recordAudio.empty()) {
        recording.emplace(options.recordAudio);
        engine.AddFrameEndHook([&] { recording->Step(engine::Time::UnscaledDeltaTime()); });
    }
    // Without a frame count a plain run shows the hand-over to the menu; the autopilot plays until
    // it is done.
    const int frames = options.frames > 0 ? options.frames : (script.HasAutopilot() ? INT_MAX : 600);
    engine.RunFrames(frames);
    script.ExportCanvas();
    // A recording asked for and not written fails the run, as a canvas export or a screenshot does.
    const bool recordingFailed = recording && !recording->Finish();
    engine.Shutdown();
    engine::Prefs().Close();
    engine::Log::Info("run ended after " + std::to_string(engine::Time::FrameCount()) + " frames");
    const int code = script.ExitCode();
    return code != 0 ? code : (recordingFailed ? 1 : 0);
}

}  // namespace app
