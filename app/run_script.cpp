#include "app/run_script.h"

#include "app/canvas_export.h"
#include "engine/core/engine_loop.h"
#include "engine/log/log.h"

namespace app {

RunScript::RunScript(const RunOptions& options) : mOptions(options), mExported(options.exportCanvas.empty()) {
    for (const std::string& click : options.clicks) {
        mValid = mClicks.Add(click) && mValid;
    }
}

void RunScript::Attach(engine::Engine& engine) {
    // Scripted presses happen at the start of a frame, where a real click would be sampled.
    engine.AddFrameBeginHook([this] { mClicks.Step(); });
    if (mOptions.autopilot) {
        AutopilotSettings pilotSettings;
        pilotSettings.levels = mOptions.levels;
        mPilot.emplace(pilotSettings);
        engine.AddFrameBeginHook([this, &engine] {
            mPilot->Step();
            if (mPilot->Done() || mPilot->Failed()) {
                engine.RequestQuit();
            }
        });
    }
    // The canvas is written while the level is still loaded: a quit unloads it at the end of the frame
    // that asked for it.
    engine.AddFrameEndHook([this, &engine] {
        if (engine.QuitRequested())
            ExportCanvas();
    });
}

void RunScript::ExportCanvas() {
    if (!mExported) {
        mExported = true;
        mExportFailed = !ExportGroundCanvas(mOptions.exportCanvas);
    }
}

int RunScript::ExitCode() const {
    if (mExportFailed) {
        return 1;
    }
    if (mPilot) {
        if (mPilot->Failed()) {
            return 1;
        }
        if (mOptions.levels > 0 && mPilot->FinishedLevels() < mOptions.levels) {
            engine::Log::Error("autopilot: finished " + std::to_string(mPilot->FinishedLevels()) + " of " +
                               std::to_string(mOptions.levels) + " levels");
            return 1;
        }
    }
    return 0;
}

}  // namespace app
