/*
 * Puts a timer behaviour on an object that destroys it from its own Update, reusing one already
 * there so that repeated calls share a single deadline.
 */
#include "engine/scene/delayed_destroy.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/time/time.h"

namespace engine {

void DelayedDestroy::Update() {
    if (Time::Now() >= deadline)
        Destroy(GetGameObject());
}

void DestroyAfter(GameObject* object, double seconds) {
    if (!object)
        return;
    // The negated test also sends a NaN delay here.
    if (!(seconds > 0.0)) {
        Destroy(object);
        return;
    }
    const double deadline = Time::Now() + seconds;
    // Asked twice, the earlier deadline holds.
    if (auto* timer = object->GetComponent<DelayedDestroy>()) {
        timer->deadline = std::min(timer->deadline, deadline);
        return;
    }
    object->AddComponent<DelayedDestroy>()->deadline = deadline;
}

}  // namespace engine
