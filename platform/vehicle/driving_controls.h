#pragma once

#include <glm/glm.hpp>

#include "engine/scene/component.h"
#include "platform/vehicle/driving_input.h"

namespace platform {

/// Settings of the on-screen driving controls.
struct DrivingControlsSettings {
    /// Steering per unit of device tilt x (1 = tilted a full g sideways), and the tilt ignored
    /// around level.
    float tiltSensitivity = 2.0f;
    float tiltDeadZone = 0.05f;
    /// Drag vectors (steering wheel, joystick) shorter than this count as centred.
    float dragDeadZone = 0.05f;
};

/// The on-screen driving controls of a level: the package's single instance (the one that woke
/// last). Feeders set what they read: on-screen buttons and keys through SetButtons, the device tilt
/// through SetTilt, the steering wheel and joystick through SetDrag. The controller mode picks which
/// are used: 0 buttons (steer, throttle, brake and handbrake from the buttons), 1 tilt (steer from
/// the tilt, the rest from the buttons), 2 steering wheel (steer from the drag's x, the rest from
/// the buttons), 3 joystick (steer from the drag's x, throttle from its y, handbrake from the
/// buttons). Once FinishHandBrake is set and the vehicle's start hold is over, the controls stop
/// reading the feeders and keep the current vehicle's body frozen every frame.
class DrivingControls : public engine::Behaviour {
public:
    DrivingControlsSettings settings;
    /// Set at the finish: handbrake held, body frozen.
    bool FinishHandBrake = false;

    /// The current controls, or null when none woke or they were destroyed (or their scene unloaded).
    static DrivingControls* Current();
    /// Controller mode 0 buttons, 1 tilt, 2 steering wheel, 3 joystick: process-wide, kept for the
    /// rest of the run. Other values are logged and ignored.
    static void SetControllerMode(int mode);
    static int ControllerMode();

    /// What the buttons and keys hold now (kept until the next call).
    void SetButtons(const DrivingInput& buttons) { mButtons = buttons; }
    /// Device tilt x (sideways acceleration in g, positive to the right).
    void SetTilt(float tiltX) { mTilt = tiltX; }
    /// Steering wheel or joystick drag, each axis -1 to 1 (x right, y up); ReleaseDrag centres it.
    void SetDrag(const glm::vec2& drag) { mDrag = drag; }
    void ReleaseDrag() { mDrag = glm::vec2(0.0f); }

    /// The input the current vehicle drives with now.
    DrivingInput Compose() const;

    void Awake() override;
    void Update() override;

private:
    DrivingInput mButtons;
    float mTilt = 0.0f;
    glm::vec2 mDrag{0.0f};
};

}  // namespace platform
