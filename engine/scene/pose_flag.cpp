/*
 * Ties each flag to the transform it watches and puts it on its consumer's queue, once per raise.
 */
#include "engine/scene/pose_flag.h"

#include <algorithm>

#include "engine/scene/transform.h"

namespace engine {

PoseFlag::~PoseFlag() {
    Watch(nullptr, nullptr);
}

void PoseFlag::Watch(Transform* transform, std::vector<PoseFlag*>* queue) {
    Unlink();
    if (mRaised && mQueue)
        std::erase(*mQueue, this);
    // Lowered first, or the Raise below would return early and never reach the new queue.
    mRaised = false;
    mQueue = queue;
    if (!transform)
        return;
    mTransform = transform;
    mNext = transform->mFlags;
    transform->mFlags = this;
    transform->CountFlags(1);
    Raise();
}

void PoseFlag::Raise() {
    if (mRaised)
        return;
    mRaised = true;
    if (mQueue)
        mQueue->push_back(this);
}

void PoseFlag::Unlink() {
    if (!mTransform)
        return;
    // Walks the links themselves, so the head and a later flag unhook the same way.
    for (PoseFlag** link = &mTransform->mFlags; *link; link = &(*link)->mNext) {
        if (*link == this) {
            *link = mNext;
            break;
        }
    }
    mTransform->CountFlags(-1);
    mTransform = nullptr;
    mNext = nullptr;
}

}  // namespace engine
