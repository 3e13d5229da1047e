#pragma once

#include <functional>

namespace engine {

/// Handle of something the engine does across frames (a background scene load). The engine moves
/// progress and done; the owner may hold activation.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;

    /// 0 to 1. A load whose activation is held stops at 0.9.
    float Progress() const { return mProgress; }
    /// True once the work is complete (for a load: the scene has become active).
    bool IsDone() const { return mDone; }
    /// While false, a finished load waits at progress 0.9 instead of activating.
    bool AllowSceneActivation() const { return mAllowActivation; }
    void SetAllowSceneActivation(bool allow) { mAllowActivation = allow; }

    // Engine side.
    void SetProgress(float progress) { mProgress = progress; }
    void MarkDone() {
        mProgress = 1.0f;
        mDone = true;
    }

private:
    float mProgress = 0.0f;
    bool mDone = false;
    bool mAllowActivation = true;
};

}  // namespace engine
