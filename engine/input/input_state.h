#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/touch.h"

namespace engine {

/// The analogue controls of the game pad that moved last; buttons are keys (see KeyCode).
struct GamepadState {
    /// A pad is plugged in.
    bool connected = false;
    /// Left stick, each axis -1 to 1 (x right, y up), dead zone already taken out.
    glm::vec2 leftStick{0.0f};
    /// Triggers 0 (released) to 1 (fully pulled).
    float leftTrigger = 0.0f;
    float rightTrigger = 0.0f;
};

/// What an input source reports for one frame.
struct InputState {
    /// Codes of the keys (and mouse buttons, see KeyCode) held down.
    std::unordered_set<int> heldKeys;
    /// For a key that went down in this frame, the keys that were held at the moment it went down.
    /// Several presses and releases can fall between two frames, so the frame's held keys may say
    /// otherwise (Shift let go right after Tab). A source that cannot tell leaves a key out.
    std::unordered_map<int, std::vector<int>> heldAtPress;
    /// Mouse pointer position in screen pixels, origin bottom-left.
    glm::vec2 pointerPosition{0.0f};
    /// The fingers on the screen, in the order they touched down.
    std::vector<Touch> touches;
    /// Device acceleration in g along the screen axes (x right, y up, z out of the screen towards
    /// the back): a device lying flat, face up, reads (0, 0, -1).
    glm::vec3 acceleration{0.0f, 0.0f, -1.0f};
    /// True when a sensor reports the acceleration; without one it stays the resting default.
    bool hasAccelerometer = false;
    /// The pad that moved last.
    GamepadState gamepad;
};

}  // namespace engine
