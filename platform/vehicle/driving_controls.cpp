/*
 * Merges the latest button, tilt and drag values into one DrivingInput, following a process-wide
 * mode. Awake makes the newest instance the current one, and Compose works out the input on demand
 * from the values last set. After the finish, Compose and Update test the same condition, one
 * holding the brakes and the other freezing the body.
 */
#include "platform/vehicle/driving_controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ref.h"
#include "engine/log/log.h"
#include "engine/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"

namespace platform {

namespace {

engine::Ref<DrivingControls>& Registered() {
    static engine::Ref<DrivingControls> current;
    return current;
}

int& Mode() {
    static int mode = 0;
    return mode;
}

// An axis with its dead zone taken out, still reaching full travel at 1.
float DeadZone(float value, float zone) {
    float magnitude = std::abs(value);
    if (magnitude <= zone || zone >= 1.0f)
        return 0.0f;
    // Rescaling avoids a jump at the zone's edge: with a zone of 0.05, an input of 0.525 gives 0.5
    // and 1 gives 1.
    return std::copysign((magnitude - zone) / (1.0f - zone), value);
}

bool StartHoldOver() {
    VehicleController* vehicle = VehicleController::Current();
    // Without a vehicle the hold counts as over, so Compose still brakes after the finish.
    return !vehicle || !vehicle->StartHoldActive();
}

}  // namespace

DrivingControls* DrivingControls::Current() {
    return Registered().Get();
}

void DrivingControls::SetControllerMode(int mode) {
    if (mode < 0 || mode > 3) {
        engine::Log::Warning("controller mode " + std::to_string(mode) + " is not 0 to 3; kept " +
                             std::to_string(Mode()));
        return;
    }
    Mode() = mode;
}

int DrivingControls::ControllerMode() {
    return Mode();
}

DrivingInput DrivingControls::Compose() const {
    if (FinishHandBrake && StartHoldOver()) {
        DrivingInput held;
        held.brake = 1.0f;
        held.handbrake = true;
        return held;
    }
    DrivingInput input = mButtons.Clamped();
    glm::vec2 drag = glm::clamp(mDrag, glm::vec2(-1.0f), glm::vec2(1.0f));
    switch (Mode()) {
        case 1:
            // With the default settings a tilt of 0.525 leaves 0.5 after the dead zone, which
            // already steers fully.
            input.steer =
                std::clamp(DeadZone(mTilt, settings.tiltDeadZone) * settings.tiltSensitivity, -1.0f, 1.0f);
            break;
        case 2:
            input.steer = DeadZone(drag.x, settings.dragDeadZone);
            break;
        case 3:
            input.steer = DeadZone(drag.x, settings.dragDeadZone);
            // Replaces the buttons' throttle, while brake and handbrake still come from them.
            input.throttle = DeadZone(drag.y, settings.dragDeadZone);
            break;
        default:
            break;
    }
    return input;
}

void DrivingControls::Awake() {
    Registered() = engine::Ref<DrivingControls>(this);
}

void DrivingControls::Update() {
    if (!FinishHandBrake || !StartHoldOver())
        return;
    VehicleController* vehicle = VehicleController::Current();
    engine::Rigidbody* body = vehicle ? vehicle->Body() : nullptr;
    // Checked on each update because the vehicle clears the kinematic flag when its targetTimeBool
    // turns true.
    if (body && !body->IsKinematic())
        body->SetIsKinematic(true);
}

}  // namespace platform
