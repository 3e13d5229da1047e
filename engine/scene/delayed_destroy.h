#pragma once

#include "engine/scene/component.h"

namespace engine {

class GameObject;

/// Destroys its object once the scaled game clock reaches `deadline` (checked every frame, so an
/// object inactive past its deadline goes as soon as it is active again). Added by DestroyAfter.
class DelayedDestroy : public Behaviour {
public:
    /// Time::Now() at which the object goes.
    double deadline = 0.0;

    void Update() override;
};

/// Destroys the object after that many seconds of scaled game time from now (0 or less: at the
/// end of this frame). Asked again, the earlier deadline holds. Null is ignored. The delay travels
/// with the object: copying it copies the deadline.
void DestroyAfter(GameObject* object, double seconds);

}  // namespace engine
