#pragma once

#include "app/run_options.h"

namespace app {

/// Runs the game without a window, frame by frame at a fixed frame duration, and returns the exit
/// code. The saved game lives under the options' data folder.
int RunHeadless(const RunOptions& options);

}  // namespace app
