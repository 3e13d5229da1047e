#pragma once

#include "app/run_options.h"

namespace app {

/// Runs the game in a window, frame by frame at the real frame time, and returns the exit code. The
/// window opens before the saved game is touched: without a usable GL nothing is written and the
/// exit code is 1.
int RunWindowed(const RunOptions& options);

}  // namespace app
