/*
 * Turns calls made at any time between samples into touch phases per frame. The touch methods edit
 * a finger's entry in mFingers; Sample copies the entries out in touch-down order and then moves
 * each one on, a live touch to Stationary and a finished one out of the map. mOrder has the same
 * keys as mFingers, so both must change together.
 */
#include "engine/input/scripted_input.h"

#include <algorithm>
#include <vector>

namespace engine {

void ScriptedInput::TouchBegin(int fingerId, const glm::vec2& position) {
    auto it = mFingers.find(fingerId);
    // A finger that ended but was not sampled yet counts as up, so the new touch overwrites its
    // entry and takes a new place in the order.
    if (it != mFingers.end() && it->second.touch.phase != TouchPhase::Ended &&
        it->second.touch.phase != TouchPhase::Canceled) {
        TouchMove(fingerId, position);
        return;
    }
    Finger f;
    f.touch.fingerId = fingerId;
    f.touch.position = position;
    f.touch.phase = TouchPhase::Began;
    mFingers[fingerId] = f;
    mOrder[fingerId] = mNextOrder++;
}

void ScriptedInput::TouchMove(int fingerId, const glm::vec2& position) {
    auto it = mFingers.find(fingerId);
    if (it == mFingers.end())
        return;
    Touch& t = it->second.touch;
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
        return;
    // A touch that has not been reported yet still begins there; movement counts from then on.
    if (it->second.reported) {
        // Must run before the position is overwritten. Moves from (10, 10) to (15, 10) and on to
        // (15, 18) add up to (5, 8).
        t.deltaPosition += position - t.position;
        t.phase = TouchPhase::Moved;
    }
    t.position = position;
}

// Changes the phase alone, so the final report still carries the last position and the movement
// gathered since the previous sample.
void ScriptedInput::TouchEnd(int fingerId) {
    auto it = mFingers.find(fingerId);
    if (it != mFingers.end())
        it->second.touch.phase = TouchPhase::Ended;
}

void ScriptedInput::TouchCancel(int fingerId) {
    auto it = mFingers.find(fingerId);
    if (it != mFingers.end())
        it->second.touch.phase = TouchPhase::Canceled;
}

int ScriptedInput::FingerCount() const {
    return static_cast<int>(std::count_if(mFingers.begin(), mFingers.end(), [](const auto& entry) {
        TouchPhase p = entry.second.touch.phase;
        return p != TouchPhase::Ended && p != TouchPhase::Canceled;
    }));
}

void ScriptedInput::Sample(InputState& state) {
    state.heldKeys = mState.heldKeys;
    state.pointerPosition = mState.pointerPosition;
    state.acceleration = mState.acceleration;
    state.touches.clear();

    // The map iterates by finger id, so sorting these pairs restores touch-down order: finger 5
    // put down before finger 2 comes first.
    std::vector<std::pair<int, int>> order;  // (touch-down order, finger id)
    for (const auto& [id, finger] : mFingers)
        order.push_back({mOrder[id], id});
    std::sort(order.begin(), order.end());

    std::vector<int> gone;
    for (const auto& [ignored, id] : order) {
        Finger& f = mFingers[id];
        // Copied before the switch below changes the phase, which is meant for the next frame.
        state.touches.push_back(f.touch);
        f.reported = true;
        switch (f.touch.phase) {
            case TouchPhase::Began:
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                f.touch.phase = TouchPhase::Stationary;
                f.touch.deltaPosition = glm::vec2(0.0f);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                gone.push_back(id);
                break;
        }
    }
    for (int id : gone) {
        mFingers.erase(id);
        mOrder.erase(id);
    }
}

}  // namespace engine
