#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/ref.h"
#include "engine/scene/component.h"

namespace game {

class CarSelectAndCreate;

/// Base of the race's pickups, on an object whose collider is a trigger: whatever enters it pays
/// into the race set-up's instance, then the pickup removes itself. It pays once, however many
/// colliders of one vehicle enter it in the same step: the physics world sends nothing to an object
/// destroyed earlier in that step.
class Pickup : public engine::Behaviour {
public:
    /// Played when the pickup pays; it must live outside the pickup, which is gone at once. Optional.
    engine::Ref<engine::AudioSource> pickupSound;

    void OnTriggerEnter(engine::Collider& other) final;

protected:
    /// What the pickup is worth.
    virtual void Pay(CarSelectAndCreate& race) = 0;
};

}  // namespace game
