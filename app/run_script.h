#pragma once

#include <optional>

#include "app/autopilot.h"
#include "app/run_options.h"
#include "app/scripted_clicks.h"

namespace engine {
class Engine;
}

namespace app {

/// What a scripted run adds to the engine's frames, with or without a window: the scripted clicks,
/// the autopilot, and the canvas export at the end; and the run's exit code from them.
class RunScript {
public:
    /// Reads the scripted clicks of the options (which must outlive the script); a malformed one is
    /// logged and makes the script invalid.
    explicit RunScript(const RunOptions& options);
    /// False when a click was malformed: the run it describes cannot happen.
    bool Valid() const { return mValid; }
    /// Hooks the clicks and the autopilot into the start of every frame and the canvas export into
    /// the frame that quits. The engine must outlive the script.
    void Attach(engine::Engine& engine);
    RunScript(const RunScript&) = delete;
    RunScript& operator=(const RunScript&) = delete;

    /// True when the autopilot plays: the run goes on until it is done.
    bool HasAutopilot() const { return mPilot.has_value(); }
    /// Seconds on the clicks' clock (unscaled, from the boot's hand-over) at that unscaled time;
    /// negative before.
    double ClockSeconds(double unscaledSeconds) const { return mClicks.ClockSeconds(unscaledSeconds); }
    /// Writes the canvas unless it was written already.
    void ExportCanvas();
    /// The run's exit code after its last frame.
    int ExitCode() const;

private:
    const RunOptions& mOptions;
    ScriptedClicks mClicks;
    std::optional<Autopilot> mPilot;
    bool mValid = true;
    bool mExported = false;
    bool mExportFailed = false;
};

}  // namespace app
