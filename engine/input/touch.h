#pragma once

#include <glm/glm.hpp>

namespace engine {

/// Where a touch is in its life. A touch begins, moves or rests for any number of frames, and
/// ends or is cancelled in its last frame.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen in the current frame. Positions are screen pixels, origin bottom-left.
struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    /// Movement since the last frame, in pixels (0 in the frame the touch began).
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
    /// The primary mouse button standing in for a finger: pointer-following code (the widgets'
    /// event system) already follows the mouse and skips this touch.
    bool fromMouse = false;
};

}  // namespace engine
