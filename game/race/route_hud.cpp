/*
 * Fills the race screen's text widgets from the route and the current vehicle. Start writes the
 * level once; LateUpdate refreshes speed, checkpoint and distance every frame through the static
 * label functions, which also tame out-of-range numbers. mTotal carries the checkpoint count over
 * from the frames with a route, so the finish can still be shown once the route is gone.
 */
#include "game/race/route_hud.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "game/state/saved_keys.h"
#include "game/state/saved_level.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"

namespace game {

std::string RouteHud::LevelLabel(int sceneBuildIndex, int startPosition) {
    // Start positions count from 1, so the first level scene with start position 3 gives 0 + 3,
    // "Level 3". Anything that works out below 1 shows as level 1.
    const int level = (sceneBuildIndex - kFirstLevelScene) * kStartPositionsPerScene + startPosition;
    return "Level " + std::to_string(std::max(1, level));
}

std::string RouteHud::CheckpointLabel(int number, int total) {
    return "checkpoint " + std::to_string(number) + "/" + std::to_string(total);
}

std::string RouteHud::DistanceLabel(float metres) {
    // A NaN from a vehicle that fell through the world must not print as a huge number.
    const float shown = std::isfinite(metres) ? std::clamp(metres, 0.0f, 99999.0f) : 0.0f;
    return std::to_string(static_cast<int>(std::lround(shown))) + " m";
}

std::string RouteHud::SpeedLabel(float metresPerSecond) {
    // The factor 3.6 turns metres per second into km/h: 11.7 becomes 42.12 and shows as "42 km/h".
    const float kmh =
        std::isfinite(metresPerSecond) ? std::clamp(std::fabs(metresPerSecond) * 3.6f, 0.0f, 999.0f) : 0.0f;
    return std::to_string(static_cast<int>(std::lround(kmh))) + " km/h";
}

void RouteHud::Start() {
    const engine::Scene* scene = GetGameObject()->GetScene();
    // A scene outside the build (a test's) has no index of its own: the saved level tells.
    int buildIndex = scene ? scene->BuildIndex() : -1;
    if (buildIndex < kFirstLevelScene) {
        buildIndex = SavedGame::CurrentLevelNumber();
    }
    Write(LevelText, LevelLabel(buildIndex, SavedGame::CurrentLevelPosition()));
}

void RouteHud::Write(const engine::Ref<engine::Text>& widget, std::string text) {
    // LateUpdate calls this every frame, so the comparison keeps an unchanged text from being set
    // again.
    if (engine::Text* target = widget.Get(); target && target->GetText() != text) {
        target->SetText(std::move(text));
    }
}

void RouteHud::LateUpdate() {
    if (!route) {
        if (engine::Scene* scene = GetGameObject()->GetScene()) {
            route = scene->FindComponent<WaypointController>();
        }
    }
    WaypointController* followed = route.Get();
    platform::VehicleController* vehicle = platform::VehiclePackage::CurrentVehicle();
    // Written before the route check, so the speed keeps updating after the finish.
    if (engine::Rigidbody* body = platform::VehiclePackage::CurrentRigidbody()) {
        Write(SpeedText, SpeedLabel(glm::length(body->Velocity())));
    }
    if (!followed) {
        // The route removes itself after its last checkpoint: the read-out stays on the finish.
        if (mTotal > 0) {
            Write(CheckpointText, CheckpointLabel(mTotal, mTotal));
            Write(DistanceText, DistanceLabel(0.0f));
        }
        return;
    }
    mTotal = followed->TotalWaypoints;
    // The inner max keeps the upper bound from falling below 1, which std::clamp requires. With 4
    // checkpoints, a nextWP of 0 shows 1/4 and a nextWP of 5 shows 4/4.
    Write(CheckpointText, CheckpointLabel(std::clamp(followed->nextWP, 1, std::max(1, mTotal)), mTotal));
    engine::GameObject* current = followed->currentWaypoint.Get();
    if (current && vehicle) {
        glm::vec3 offset = current->GetTransform()->Position() - vehicle->GetTransform()->Position();
        // Height is left out: the distance is measured along the ground plane.
        offset.y = 0.0f;
        Write(DistanceText, DistanceLabel(glm::length(offset)));
    }
}

}  // namespace game
