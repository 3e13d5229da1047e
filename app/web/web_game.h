#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "app/autopilot.h"
#include "engine/core/engine_loop.h"
#include "platform/sdl/front_end.h"
#include "platform/web/web_drawing_buffer.h"

namespace app {

/// What the page asks of the game (from its address), as the desktop's command line would.
struct WebGameOptions {
    /// Plays by itself, as with the desktop's --autopilot: the tests' way through a level.
    bool autopilot = false;
    /// With the autopilot: stop playing after this many finished levels (0: no limit).
    int levels = 0;
};

/// The game on a web page: the same front end, services and engine as the desktop window, stepped
/// one frame per animation callback of the browser instead of by a loop of its own.
class WebGame {
public:
    WebGame() = default;
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    /// Opens the canvas's GL context, the saved game and the boot scene; false, logged, when the
    /// browser offers no WebGL 2 or the boot scene cannot open.
    bool Open(const WebGameOptions& options = {});
    /// One frame: the page's events, the engine's frame, the drawing.
    void Frame();

private:
    platform::sdl::FrontEnd mFrontEnd;
    platform::web::WebDrawingBuffer mDrawingBuffer;
    std::unique_ptr<engine::Engine> mEngine;
    std::optional<Autopilot> mPilot;
    std::chrono::steady_clock::time_point mLast;
    bool mFirstFrameTold = false;
};

}  // namespace app
