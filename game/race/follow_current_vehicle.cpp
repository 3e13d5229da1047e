/*
 * Retries each frame until SmoothFollow has a target: a target already set is kept, and while no
 * vehicle exists the camera is left alone until the next frame.
 */
#include "game/race/follow_current_vehicle.h"

#include "engine/scene/game_object.h"
#include "game/race/smooth_follow.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"

namespace game {

void FollowCurrentVehicle::LateUpdate() {
    auto* follow = GetGameObject()->GetComponent<SmoothFollow>();
    if (!follow || follow->target) {
        return;
    }
    if (platform::VehicleController* vehicle = platform::VehiclePackage::CurrentVehicle()) {
        follow->target = vehicle->GetGameObject();
    }
}

}  // namespace game
