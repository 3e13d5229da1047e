#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"
#include "game/ground/furrow_fluid_effect.h"

namespace content {

/// On a puddle's trigger volume: a vehicle driving in throws a ring of fluid blobs from the
/// splash point, at most once per cooldown (a vehicle's several colliders enter one by one).
class PuddleSplash : public engine::Behaviour {
public:
    /// Fluid template whose ring spawn makes the blobs.
    engine::Ref<game::Furrow_FluidEffect> fluidTemplate;
    /// Where the ring starts (its emitters cast down from there).
    engine::Ref<engine::Transform> splashPoint;
    /// Seconds of scaled time before the puddle splashes again.
    float cooldownSeconds = 1.0f;

    void OnTriggerEnter(engine::Collider& other) override;

    /// Splashes made so far.
    int SplashCount() const { return mSplashes; }

private:
    double mLastSplash = -1e9;
    int mSplashes = 0;
};

}  // namespace content
