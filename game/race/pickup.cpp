/*
 * Pays first, then plays the optional sound, and destroys its own object last, whatever entered
 * the trigger.
 */
#include "game/race/pickup.h"

#include "engine/scene/game_object.h"
#include "game/race/car_select_and_create.h"

namespace game {

void Pickup::OnTriggerEnter(engine::Collider&) {
    Pay(CarSelectAndCreate::Instance());
    if (engine::AudioSource* sound = pickupSound.Get())
        sound->Play();
    engine::Destroy(GetGameObject());
}

}  // namespace game
