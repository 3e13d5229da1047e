#pragma once

#include <vector>

namespace engine {

class Transform;

/// A flag a transform raises whenever its world pose, scale or parent may have changed (its own
/// move or a parent's), for a consumer that keeps something worked out from the pose: a physics
/// world keeps each collider's place. A raised flag puts itself on its consumer's queue, so that
/// the consumer visits what moved instead of asking every transform of a level that stands still.
/// A flag outlives neither its queue nor the use its consumer makes of it; its transform may go
/// first (the flag then watches nothing).
class PoseFlag {
public:
    PoseFlag() = default;
    PoseFlag(const PoseFlag&) = delete;
    PoseFlag& operator=(const PoseFlag&) = delete;
    ~PoseFlag();

    /// Watches the transform (null: none) and queues on `queue` when raised; starts raised, so
    /// that the consumer looks once at what it starts watching.
    void Watch(Transform* transform, std::vector<PoseFlag*>* queue);
    Transform* Watched() const { return mTransform; }
    bool Raised() const { return mRaised; }
    /// The consumer has taken the move in (it takes the flag off its queue itself).
    void Lower() { mRaised = false; }

private:
    friend class Transform;
    void Raise();
    void Unlink();

    Transform* mTransform = nullptr;
    std::vector<PoseFlag*>* mQueue = nullptr;
    PoseFlag* mNext = nullptr;  ///< the next flag on the same transform
    bool mRaised = false;
};

}  // namespace engine
