#include "game/race/waypoint.h"

#include <glm/glm.hpp>

#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "game/race/car_select_and_create.h"
#include "game/race/waypoint_controller.h"
#include "game/state/saved_keys.h"

namespace game {

void Waypoint::Update() {
    WaypointController* route = waypointController.Get();
    if (!route) {
        engine::Log::Error("Waypoint '" + GetGameObject()->Name() + "': waypointController is missing");
        return;
    }
    engine::GameObject* player = route->player.Get();
    if (!player) {
        return;
    }
    const float distance = glm::distance(GetTransform()->Position(), player->GetTransform()->Position());
    if (distance < static_cast<float>(radius)) {
        route->ChangeTarget();
    }
}

void Waypoint::OnTriggerEnter(engine::Collider& other) {
    // A second collider of the same vehicle in the same step finds the checkpoint already passed.
    if (!GetGameObject()->ActiveInHierarchy() || !other.GetGameObject()->CompareTag(kPlayerTag)) {
        return;
    }
    WaypointController* route = waypointController.Get();
    if (!route) {
        engine::Log::Error("Waypoint '" + GetGameObject()->Name() + "': waypointController is missing");
        return;
    }
    // The last checkpoint's event is the finish: its progress and this checkpoint's coins are one
    // commit of the saved game.
    SavedGameBatch batch;
    if (!route->WaypointEvent(waypointNumber)) {
        return;
    }
    route->ChangeTarget();
    CarSelectAndCreate::Instance().CoinPlus(kCoins);
}

}  // namespace game
