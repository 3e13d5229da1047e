#pragma once

#include <map>

#include "engine/input/input_source.h"

namespace engine {

/// An input source driven by code (tests, scripted runs). Changes are seen from the next sample.
/// Touches follow a real device's phases: a touch reports Began in the first frame sampled, Moved in
/// a frame after it was moved (with the movement since the last frame summed up), Stationary in a
/// frame without movement, and Ended or Canceled in its last frame, after which it is gone.
class ScriptedInput : public InputSource {
public:
    void PressKey(int keyCode) { mState.heldKeys.insert(keyCode); }
    void ReleaseKey(int keyCode) { mState.heldKeys.erase(keyCode); }
    void SetPointer(const glm::vec2& position) { mState.pointerPosition = position; }
    void SetAcceleration(const glm::vec3& acceleration) { mState.acceleration = acceleration; }

    /// A finger touches down. A finger id already down is moved there instead.
    void TouchBegin(int fingerId, const glm::vec2& position);
    /// Moves a finger; an unknown finger id is ignored.
    void TouchMove(int fingerId, const glm::vec2& position);
    void TouchEnd(int fingerId);
    void TouchCancel(int fingerId);
    /// Fingers down (not yet reported as ended).
    int FingerCount() const;

    void Sample(InputState& state) override;

private:
    struct Finger {
        Touch touch;
        bool reported = false;
    };
    InputState mState;
    std::map<int, Finger> mFingers;
    int mNextOrder = 0;
    std::map<int, int> mOrder;  // finger id -> touch-down order
};

}  // namespace engine
