#pragma once

#include <chrono>
#include <memory>

#include "engine/core/engine_loop.h"
#include "platform/sdl/front_end.h"
#include "platform/web/web_drawing_buffer.h"

namespace app {

/// The game on a web page: the same front end, services and engine as the desktop window, stepped
/// one frame per animation callback of the browser instead of by a loop of its own.
class WebGame {
public:
    WebGame() = default;
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    /// Opens the canvas's GL context, the saved game and the boot scene; false, logged, when the
    /// browser offers no WebGL 2 or the boot scene cannot open.
    bool Open();
    /// One frame: the page's events, the engine's frame, the drawing.
    void Frame();

private:
    platform::sdl::FrontEnd mFrontEnd;
    platform::web::WebDrawingBuffer mDrawingBuffer;
    std::unique_ptr<engine::Engine> mEngine;
    std::chrono::steady_clock::time_point mLast;
    bool mFirstFrameTold = false;
};

}  // namespace app
