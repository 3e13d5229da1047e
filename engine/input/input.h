#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/input_source.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"

namespace engine {

/// The frame's input, read by game code. The state is sampled from the current source once per
/// frame, the first time anything asks in that frame (or when the front end calls Sample at the
/// start of the frame), so every reader in one frame sees the same state. Main thread only.
class Input {
public:
    /// Replaces the source (null means no input: nothing held, no touches). Clears the state. From
    /// then on the state is sampled at the start of every frame of the running engine (call it
    /// after the engine is made; before that, sampling starts with the first question).
    static void SetSource(std::shared_ptr<InputSource> source);
    static const std::shared_ptr<InputSource>& Source();

    /// Held in this frame.
    static bool GetKey(int keyCode);
    /// Went down since the last frame sampled.
    static bool GetKeyDown(int keyCode);
    /// Went down since the last frame sampled while heldCode was held at that moment (Shift with
    /// Tab). Without the source telling the moment, heldCode held in this frame counts.
    static bool GetKeyDownWith(int keyCode, int heldCode);
    /// Went up since the last frame sampled.
    static bool GetKeyUp(int keyCode);
    /// Mouse button 0 (primary), 1 or 2: the same as the keys 323 to 325.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static glm::vec2 MousePosition();

    static int TouchCount();
    /// The touch at that index (0 to TouchCount() - 1); out of range logs an error and returns a
    /// default touch.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& Touches();
    /// Device tilt: acceleration in g (see InputState).
    static glm::vec3 Acceleration();
    /// True when the device has an accelerometer behind Acceleration.
    static bool HasAccelerometer();
    /// The analogue controls of the game pad that moved last (all zero without a pad).
    static const GamepadState& Gamepad();

    /// Front-end side: samples the frame's state now if this frame has not been sampled yet.
    static void Sample();
    /// Clears the state and forgets the last sampled frame (a new engine run).
    static void Reset();
};

}  // namespace engine
