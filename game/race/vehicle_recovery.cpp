/*
 * Watches the player's vehicle and puts it back on the route behind a fade. Update runs three
 * phases: Watching asks LostReason and calls Reset, FadingOut waits for a black screen and calls
 * PutBack, and FadingIn waits for the overlay to clear before watching resumes. A button press
 * enters the same path through Reset, and PutBack takes its target from ResetPose. Without an
 * overlay each fade phase ends at the next Update that finds a vehicle.
 */
#include "game/race/vehicle_recovery.h"

#include <cmath>

#include "engine/log/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "game/flow/fade_load_sequence.h"
#include "game/race/game_ui.h"
#include "game/race/waypoint.h"
#include "game/race/waypoint_controller.h"
#include "game/state/saved_keys.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"

namespace game {
namespace {

/// Whether the race still lets the vehicle be driven: not finished, not leaving.
bool InPlay(const platform::VehicleController& vehicle) {
    return vehicle.targetTimeBool && !GameUI::Instance().gameRest;
}

}  // namespace

WaypointController* VehicleRecovery::Route() const {
    const engine::GameObject* object = GetGameObject();
    return object && object->GetScene() ? object->GetScene()->FindComponent<WaypointController>() : nullptr;
}

bool VehicleRecovery::ResetPose(glm::vec3& position, glm::vec3& facing) const {
    const WaypointController* route = Route();
    // The checkpoint now current is entry nextWP - 1; the one passed last is the entry before it.
    const int current = route ? route->nextWP - 1 : -1;
    const auto entry = [&](int index) -> const engine::GameObject* {
        if (!route || index < 0 || index >= static_cast<int>(route->waypointList.size())) {
            return nullptr;
        }
        const Waypoint* point = route->waypointList[static_cast<size_t>(index)].waypoint.Get();
        return point ? point->GetGameObject() : nullptr;
    };
    // With nextWP at 3, the vehicle goes to entry 1 and faces entry 2. With nextWP at 1 there is
    // no entry -1, so the start marker supplies the place.
    const engine::GameObject* passed = entry(current - 1);
    const engine::GameObject* ahead = entry(current);
    const engine::GameObject* marker = nullptr;
    if (!passed) {
        marker = startMarker ? startMarker(SavedGame::CurrentLevelPosition()) : nullptr;
        // Returns before either output is written, so on false the caller's position and facing
        // are untouched.
        if (!marker) {
            return false;
        }
    }
    position = (passed ? passed : marker)->GetTransform()->Position();
    glm::vec3 toward =
        ahead ? ahead->GetTransform()->Position() - position : marker->GetTransform()->Forward();
    toward.y = 0.0f;
    // Two points directly above each other leave no level direction, and normalizing a zero vector
    // would give NaN; world +Z stands in.
    if (glm::length(toward) < 1e-3f) {
        toward = glm::vec3(0.0f, 0.0f, 1.0f);
    }
    facing = glm::normalize(toward);
    if (groundHeight) {
        position.y = groundHeight(position.x, position.z) + settings.dropHeight;
    }
    return true;
}

bool VehicleRecovery::Reset() {
    platform::VehicleController* vehicle = platform::VehiclePackage::CurrentVehicle();
    // Only a running fade-out refuses a new reset; during the fade back in, another one may start.
    if (!vehicle || !InPlay(*vehicle) || mPhase == Phase::FadingOut) {
        return false;
    }
    // Update stores the reason before it calls Reset, so an empty one means the call came from
    // elsewhere.
    if (mReason.empty()) {
        mReason = "asked for";
    }
    mPhase = Phase::FadingOut;
    if (engine::Animator* overlay = fade.Get()) {
        overlay->blendSeconds = settings.fadeSeconds;
        overlay->SetBool(kFadeOutParameter, true);
    }
    return true;
}

std::string VehicleRecovery::LostReason(platform::VehicleController& vehicle) {
    const double now = engine::Time::Now();
    const engine::Transform* pose = vehicle.GetTransform();
    const glm::vec3 position = pose->Position();
    // Checked ahead of the start hold and the timers, so a fall counts at once.
    if (position.y < settings.fallBelowHeight) {
        return "it fell below the ground";
    }
    // A negative mUprightSince marks a fresh watch. Both timers restart, so time spent held at the
    // start or in a reset's fades does not count as overturned or stuck.
    if (vehicle.StartHoldActive() || mUprightSince < 0.0) {
        mUprightSince = now;
        mMovingSince = now;
        mMovingFrom = position;
        return {};
    }
    if (pose->Up().y >= settings.overturnedUp) {
        mUprightSince = now;
    } else if (now - mUprightSince >= settings.overturnedSeconds) {
        return "it lay on its roof or side";
    }
    const platform::DrivingInput& input = vehicle.AppliedInput();
    const bool asking = std::fabs(input.throttle) > 0.1f || input.brake > 0.1f;
    // The stuck test measures distance from a fixed point, not speed, so rocking to and fro within
    // stuckDistance still counts. With the defaults, full throttle from second 10 that gains 0.4 m
    // is reported at second 15; getting 1.1 m away sooner restarts the wait there.
    if (!asking || glm::distance(position, mMovingFrom) > settings.stuckDistance) {
        mMovingSince = now;
        mMovingFrom = position;
    } else if (now - mMovingSince >= settings.stuckSeconds) {
        return "it was stuck";
    }
    return {};
}

void VehicleRecovery::PutBack(platform::VehicleController& vehicle) {
    glm::vec3 position;
    glm::vec3 facing;
    if (!ResetPose(position, facing)) {
        engine::Log::Error("VehicleRecovery: no checkpoint and no start marker to put the vehicle back at");
        return;
    }
    const float yaw = glm::degrees(std::atan2(facing.x, facing.z));
    vehicle.GetTransform()->SetPositionAndRotation(position, engine::EulerToQuat({0.0f, yaw, 0.0f}));
    if (engine::Rigidbody* body = vehicle.Body()) {
        // Without clearing both velocities the vehicle would carry its fall or spin on from the
        // new place.
        body->SetVelocity(glm::vec3(0.0f));
        body->SetAngularVelocity(glm::vec3(0.0f));
        body->WakeUp();
    }
    ++mResets;
    engine::Log::Info("vehicle put back on the route (" + mReason + ") at (" +
                      std::to_string(static_cast<int>(std::lround(position.x))) + ", " +
                      std::to_string(static_cast<int>(std::lround(position.z))) + ")");
    // Cleared so that the next button press is logged as asked for and not under this reason.
    mReason.clear();
}

void VehicleRecovery::Update() {
    platform::VehicleController* vehicle = platform::VehiclePackage::CurrentVehicle();
    if (!vehicle) {
        return;
    }
    engine::Animator* overlay = fade.Get();
    switch (mPhase) {
        case Phase::Watching:
            if (InPlay(*vehicle)) {
                const std::string reason = LostReason(*vehicle);
                if (!reason.empty()) {
                    mReason = reason;
                    Reset();
                }
            }
            break;
        case Phase::FadingOut:
            // Moved once the screen is black, so the jump is never seen.
            if (!overlay || overlay->Weight(kFadeOutParameter) >= 1.0f) {
                // The race may have ended during the fade; the vehicle then stays where it is, but
                // the screen still fades back in.
                if (InPlay(*vehicle)) {
                    PutBack(*vehicle);
                }
                if (overlay) {
                    overlay->SetBool(kFadeOutParameter, false);
                }
                mPhase = Phase::FadingIn;
            }
            break;
        case Phase::FadingIn:
            if (!overlay || overlay->Weight(kFadeOutParameter) <= 0.0f) {
                mPhase = Phase::Watching;
                // Makes the next LostReason call start its timers afresh.
                mUprightSince = -1.0;
            }
            break;
    }
}

}  // namespace game
