#pragma once

#include "engine/input/input_state.h"

namespace engine {

/// Where input comes from: the desktop window, a scripted test, an autopilot. The engine asks the
/// current source for the frame's state once per frame.
class InputSource {
public:
    virtual ~InputSource() = default;
    /// Fills the state of the new frame (it starts as the previous frame's state).
    virtual void Sample(InputState& state) = 0;
};

}  // namespace engine
