#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

namespace game {

class WaypointController;

/// One checkpoint of a route, on an object with a trigger collider. Entered by a collider of an
/// object tagged "Player", it runs its actions, advances the route and pays 100 coins; anything
/// else entering is ignored. While active it also advances the route (without actions or coins)
/// when the route's player comes within radius.
class Waypoint : public engine::Behaviour {
public:
    /// Coins paid for reaching a checkpoint.
    static constexpr int kCoins = 100;
    /// Tag of the player vehicle's colliders.
    static constexpr const char* kPlayerTag = "Player";

    /// Distance that counts as reached for the route's player; 0 turns the test off.
    int radius = 0;
    engine::Ref<WaypointController> waypointController;
    /// Place in the route's list, counted from 1.
    int waypointNumber = 0;

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
