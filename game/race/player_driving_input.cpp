/*
 * Samples the keyboard and the game pad into two separate driving inputs and merges them with
 * Combine. Nothing is kept between calls, so the result reflects only the key and pad state at the
 * moment of the call.
 */
#include "game/race/player_driving_input.h"

#include "engine/input/input.h"
#include "engine/input/key_code.h"

namespace game {

namespace {

// Two keys for the same direction still count as 1, and opposite keys held together cancel to 0.
float Axis(int negativeA, int negativeB, int positiveA, int positiveB) {
    using engine::Input;
    const float positive = Input::GetKey(positiveA) || Input::GetKey(positiveB) ? 1.0f : 0.0f;
    const float negative = Input::GetKey(negativeA) || Input::GetKey(negativeB) ? 1.0f : 0.0f;
    return positive - negative;
}

}  // namespace

platform::DrivingInput PlayerDrivingInput() {
    namespace Key = engine::KeyCode;
    platform::DrivingInput keys;
    keys.throttle = Axis(Key::Letter('s'), Key::DownArrow, Key::Letter('w'), Key::UpArrow);
    keys.steer = Axis(Key::Letter('a'), Key::LeftArrow, Key::Letter('d'), Key::RightArrow);
    keys.handbrake = engine::Input::GetKey(Key::Space);

    const engine::GamepadState& pad = engine::Input::Gamepad();
    platform::DrivingInput stick;
    stick.steer = pad.leftStick.x;
    // Half a pull on the left trigger against a full one on the right gives 1 - 0.5 = 0.5.
    stick.throttle = pad.rightTrigger - pad.leftTrigger;
    stick.handbrake = engine::Input::GetKey(Key::PadSouth);
    return platform::DrivingInput::Combine(keys, stick);
}

}  // namespace game
