#pragma once

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "platform/vehicle/driving_input.h"
#include "platform/vehicle/engine_sound_settings.h"
#include "platform/vehicle/vehicle_settings.h"
#include "platform/vehicle/wheel_settings.h"
#include "platform/vehicle/wheel_state.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace platform {

/// The driving physics of one vehicle: put it on the root of every vehicle template with the body's
/// colliders (on the root or below). When it wakes it takes (or adds) a Rigidbody on its object,
/// gives it the settings' mass and centre of mass, starts the engine, and registers itself as the
/// single current vehicle (a later one replaces an earlier one). Every fixed step it casts one ray
/// per wheel and applies suspension, tyre, motor and brake forces at the wheels. Until
/// settings.startHoldSeconds of scaled time have passed since it woke, the vehicle is held braked.
/// Input comes from the current DrivingControls when there is one, else from SetInput.
class VehicleController : public engine::Behaviour {
public:
    VehicleSettings settings;
    /// The wheels; a vehicle without wheels only falls and slides.
    std::vector<WheelSettings> wheels;
    /// True while the vehicle may be driven. While false the body is kept kinematic (frozen) and
    /// no driving force is applied; turning it back on makes the body dynamic again.
    bool targetTimeBool = true;
    /// Engine state, changed by StartEngine and StopEngine. No motor force while it is off.
    bool engineRunning = false;
    /// The engine's sound (give it a looping clip, not playing on wake): it plays from the engine's
    /// start and stops with the engine. Optional.
    engine::Ref<engine::AudioSource> engineSound;
    /// How the engine sound's pitch and volume follow the engine load and the throttle.
    EngineSoundSettings engineSoundSettings;

    /// The current vehicle, or null when none woke or it was destroyed (or its scene unloaded).
    static VehicleController* Current();

    /// This vehicle's body (null before it woke).
    engine::Rigidbody* Body() const;
    /// Engine and engine sound run.
    void StartEngine();
    /// Engine and engine sound stop; the vehicle rolls freely.
    void StopEngine();
    /// Driving input used when there are no current driving controls.
    void SetInput(const DrivingInput& input) { mDirectInput = input; }
    /// The input the last fixed step drove with (after the start hold and the finish handbrake).
    const DrivingInput& AppliedInput() const { return mApplied; }
    /// True until the start hold has run out.
    bool StartHoldActive() const;
    /// Signed speed along the vehicle's forward axis, m/s.
    float ForwardSpeed() const;
    const std::vector<WheelState>& WheelStates() const { return mWheelStates; }
    /// 0 with the engine off, 0.15 at idle to 1 at top speed; drives the engine sound's pitch.
    float EngineLoad() const;

    /// Four wheels at (±halfTrack, anchorY, frontZ) steering and (±halfTrack, anchorY, rearZ) driven
    /// with the handbrake, in the order front left, front right, rear left, rear right.
    static std::vector<WheelSettings> FourWheels(float halfTrack, float frontZ, float rearZ, float anchorY,
                                                 float radius = 0.35f);

    void Awake() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    DrivingInput CurrentInput() const;
    void ApplyFreeze();
    void DriveWheels(const DrivingInput& input, float dt);
    /// The engine's pull at this forward speed (full throttle), newtons.
    float DriveForce(float speed) const;
    /// The mass a push along `direction` at a world point of the body meets (its rotation included).
    static float ContactMass(const engine::Rigidbody& body, const glm::vec3& point,
                             const glm::vec3& direction);
    /// The tyres' friction coefficient on this ground.
    float SurfaceGrip(const engine::Collider* ground) const;
    void UpdateVisuals();
    /// Moves the engine sound's pitch and volume that share of the way to where the engine is.
    void UpdateEngineSound(float follow);

    engine::Ref<engine::Rigidbody> mBody;
    DrivingInput mDirectInput;
    DrivingInput mApplied;
    std::vector<WheelState> mWheelStates;
    double mHoldElapsed = 0.0;
    float mSteer = 0.0f;
    bool mLastTargetTimeBool = true;
    bool mWarnedNoBody = false;
};

}  // namespace platform
