#pragma once

namespace engine {
class Rigidbody;
}

namespace platform {

class DrivingControls;
class VehicleController;

/// The calls the game makes into the vehicle package. Everything reads absent (null) once the
/// vehicle's or the controls' scene has been unloaded.
class VehiclePackage {
public:
    /// The single current vehicle's controller.
    static VehicleController* CurrentVehicle();
    /// Its rigid body.
    static engine::Rigidbody* CurrentRigidbody();
    /// The single current on-screen driving controls.
    static DrivingControls* CurrentControls();
    /// Controller mode 0 buttons, 1 tilt, 2 steering wheel, 3 joystick (process-wide).
    static void SetControllerMode(int mode);
    static int ControllerMode();
};

}  // namespace platform
