/*
 * Answers input questions from one shared state, refreshed when the frame number changes or after
 * Reset. A question goes through Current, which starts the frame pump, samples if needed and hands
 * back that state. Key presses and releases come from comparing the held keys with the set kept
 * from the sample before.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/frame_pump.h"
#include "engine/log/log.h"
#include "engine/time/time.h"

namespace engine {

namespace {

struct InputData {
    std::shared_ptr<InputSource> source;
    InputState state;
    std::unordered_set<int> previousKeys;
    int64_t sampledFrame = -1;
};

InputData& Data() {
    static InputData data;
    return data;
}

// Samples at the start of every frame once anything has used input in this engine run, so a
// change of the source between frames is seen from the next frame, not from the next question.
FramePump& Pump() {
    static FramePump pump([] { Input::Sample(); });
    return pump;
}

const InputState& Current() {
    Pump().Ensure();
    // Covers a question asked before the pump has run in this frame; once the frame is sampled
    // this returns at once.
    Input::Sample();
    return Data().state;
}

}  // namespace

void Input::SetSource(std::shared_ptr<InputSource> source) {
    // Forgetting the sampled frame lets the new source be read even if this frame was already
    // sampled from the old one.
    Reset();
    Data().source = std::move(source);
    Pump().Ensure();
}

const std::shared_ptr<InputSource>& Input::Source() {
    return Data().source;
}

void Input::Sample() {
    InputData& d = Data();
    int64_t frame = Time::FrameCount();
    if (frame == d.sampledFrame)
        return;
    d.sampledFrame = frame;
    // Must be copied before the source changes the state, or the new keys would be compared with
    // themselves and no press or release would show.
    d.previousKeys = d.state.heldKeys;
    d.state.heldAtPress.clear();
    if (d.source) {
        d.source->Sample(d.state);
    } else {
        d.state = InputState{};
    }
}

void Input::Reset() {
    InputData& d = Data();
    d.state = InputState{};
    // With both key sets empty, a key still held at the next sample counts as newly pressed.
    d.previousKeys.clear();
    d.sampledFrame = -1;
}

bool Input::GetKey(int keyCode) {
    return Current().heldKeys.count(keyCode) > 0;
}

bool Input::GetKeyDown(int keyCode) {
    const InputState& s = Current();
    return s.heldKeys.count(keyCode) > 0 && Data().previousKeys.count(keyCode) == 0;
}

bool Input::GetKeyDownWith(int keyCode, int heldCode) {
    if (!GetKeyDown(keyCode))
        return false;
    const InputState& s = Current();
    // A recorded press decides alone: if Tab (9) is listed with 304, the answer for left Shift is
    // true even when heldKeys no longer has 304.
    const auto pressed = s.heldAtPress.find(keyCode);
    if (pressed == s.heldAtPress.end())
        return s.heldKeys.count(heldCode) > 0;
    return std::find(pressed->second.begin(), pressed->second.end(), heldCode) != pressed->second.end();
}

bool Input::GetKeyUp(int keyCode) {
    const InputState& s = Current();
    return s.heldKeys.count(keyCode) == 0 && Data().previousKeys.count(keyCode) > 0;
}

bool Input::GetMouseButton(int button) {
    // The range check keeps other numbers off unrelated key codes: button 7 would give 323 + 7 =
    // 330, which is PadSouth.
    return button >= 0 && button <= 2 && GetKey(KeyCode::Mouse0 + button);
}

bool Input::GetMouseButtonDown(int button) {
    return button >= 0 && button <= 2 && GetKeyDown(KeyCode::Mouse0 + button);
}

bool Input::GetMouseButtonUp(int button) {
    return button >= 0 && button <= 2 && GetKeyUp(KeyCode::Mouse0 + button);
}

glm::vec2 Input::MousePosition() {
    return Current().pointerPosition;
}

int Input::TouchCount() {
    return static_cast<int>(Current().touches.size());
}

Touch Input::GetTouch(int index) {
    const auto& touches = Current().touches;
    if (index < 0 || index >= static_cast<int>(touches.size())) {
        Log::Error("touch index " + std::to_string(index) + " is out of range (" +
                   std::to_string(touches.size()) + " touches)");
        return Touch{};
    }
    return touches[static_cast<size_t>(index)];
}

// The reference shows the shared state, so its contents can change at the next sample.
const std::vector<Touch>& Input::Touches() {
    return Current().touches;
}

glm::vec3 Input::Acceleration() {
    return Current().acceleration;
}

bool Input::HasAccelerometer() {
    return Current().hasAccelerometer;
}

const GamepadState& Input::Gamepad() {
    return Current().gamepad;
}

}  // namespace engine
