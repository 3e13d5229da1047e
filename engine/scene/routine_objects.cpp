/*
 * Keeps one list for the next routine pass and, while a pass runs, a heap that hands out its
 * objects in creation order.
 */
#include "engine/scene/routine_objects.h"

#include <algorithm>

#include "engine/scene/game_object.h"

namespace engine {

// The standard heap puts the greatest on top, so the reversed comparison brings up the lowest
// number.
bool RoutineObjects::LaterMade(const GameObject* a, const GameObject* b) {
    return a->mOrder > b->mOrder;
}

void RoutineObjects::Add(GameObject& object) {
    if (!mRunning) {
        mListed.push_back(&object);
    } else if (object.mOrder > mCursor) {
        // With the pass at object 5, object 8 is still ahead and joins it, while object 3 waits
        // for the next.
        mPass.push_back(&object);
        std::push_heap(mPass.begin(), mPass.end(), LaterMade);
    } else if (object.mOrder < mCursor) {
        mListed.push_back(&object);
    }
    // The object the pass is at: the pass keeps it when it sees its mark up.
}

void RoutineObjects::BeginPass() {
    mPass.swap(mListed);
    mListed.clear();
    std::make_heap(mPass.begin(), mPass.end(), LaterMade);
    mRunning = true;
    mCursor = 0;
}

GameObject* RoutineObjects::Next() {
    if (mPass.empty())
        return nullptr;
    std::pop_heap(mPass.begin(), mPass.end(), LaterMade);
    GameObject* object = mPass.back();
    mPass.pop_back();
    mCursor = object->mOrder;
    return object;
}

void RoutineObjects::Keep(GameObject& object) {
    mListed.push_back(&object);
}

void RoutineObjects::DropDoomed() {
    // The pass heap is not filtered, so no pass may be under way.
    std::erase_if(mListed, [](const GameObject* o) { return o->PendingDestroy(); });
}

void RoutineObjects::Clear() {
    mListed.clear();
    mPass.clear();
    mRunning = false;
}

}  // namespace engine
