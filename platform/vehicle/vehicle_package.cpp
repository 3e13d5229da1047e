/*
 * Forwards each call to VehicleController or DrivingControls and keeps no state of its own, so
 * callers get whatever is current at that moment.
 */
#include "platform/vehicle/vehicle_package.h"

#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_controller.h"

namespace platform {

VehicleController* VehiclePackage::CurrentVehicle() {
    return VehicleController::Current();
}

engine::Rigidbody* VehiclePackage::CurrentRigidbody() {
    VehicleController* vehicle = VehicleController::Current();
    // Null without a current vehicle, and also while that vehicle has no body yet.
    return vehicle ? vehicle->Body() : nullptr;
}

DrivingControls* VehiclePackage::CurrentControls() {
    return DrivingControls::Current();
}

void VehiclePackage::SetControllerMode(int mode) {
    DrivingControls::SetControllerMode(mode);
}

int VehiclePackage::ControllerMode() {
    return DrivingControls::ControllerMode();
}

}  // namespace platform
