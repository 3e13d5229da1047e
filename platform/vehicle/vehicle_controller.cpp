#include "platform/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/log/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "platform/vehicle/driving_controls.h"

namespace platform {

namespace {

engine::Ref<VehicleController>& Registered() {
    static engine::Ref<VehicleController> current;
    return current;
}

// Below this forward speed (m/s) a backward throttle reverses instead of braking.
constexpr float kReverseBelow = 0.5f;

float MoveTowards(float value, float target, float step) {
    if (std::abs(target - value) <= step)
        return target;
    return value + std::copysign(step, target - value);
}

}  // namespace

VehicleController* VehicleController::Current() {
    return Registered().Get();
}

std::vector<WheelSettings> VehicleController::FourWheels(float halfTrack, float frontZ, float rearZ,
                                                         float anchorY, float radius) {
    std::vector<WheelSettings> out(4);
    for (int i = 0; i < 4; ++i) {
        bool front = i < 2;
        out[i].anchor = {i % 2 == 0 ? -halfTrack : halfTrack, anchorY, front ? frontZ : rearZ};
        out[i].radius = radius;
        out[i].steer = front;
        out[i].drive = !front;
        out[i].handbrake = !front;
    }
    return out;
}

engine::Rigidbody* VehicleController::Body() const {
    return mBody.Get();
}

void VehicleController::StartEngine() {
    engineRunning = true;
    engine::AudioSource* sound = engineSound.Get();
    if (sound && !sound->IsPlaying()) {
        UpdateEngineSound(1.0f);
        sound->Play();
    }
}

void VehicleController::StopEngine() {
    engineRunning = false;
    if (engine::AudioSource* sound = engineSound.Get())
        sound->Stop();
}

bool VehicleController::StartHoldActive() const {
    // A hair of slack: the hold is counted in fixed steps of a float-sized length.
    return mHoldElapsed + 1e-4 < double(settings.startHoldSeconds);
}

float VehicleController::ForwardSpeed() const {
    engine::Rigidbody* body = Body();
    return body ? glm::dot(body->Velocity(), GetTransform()->Forward()) : 0.0f;
}

float VehicleController::EngineLoad() const {
    if (!engineRunning)
        return 0.0f;
    float speed = settings.maxSpeed > 0.0f ? std::abs(ForwardSpeed()) / settings.maxSpeed : 0.0f;
    return std::clamp(0.15f + 0.85f * speed, 0.0f, 1.0f);
}

void VehicleController::Awake() {
    Registered() = engine::Ref<VehicleController>(this);
    engine::GameObject* owner = GetGameObject();
    engine::Rigidbody* body = owner->GetComponent<engine::Rigidbody>();
    if (!body)
        body = owner->AddComponent<engine::Rigidbody>();
    body->SetMass(settings.mass);
    if (settings.useCenterOfMass)
        body->SetCenterOfMass(settings.centerOfMass);
    mBody = body;
    mWheelStates.assign(wheels.size(), WheelState{});
    mHoldElapsed = 0.0;
    mSteer = 0.0f;
    if (settings.runEngineAtAwake)
        StartEngine();
    else
        StopEngine();
    mLastTargetTimeBool = targetTimeBool;
    if (!targetTimeBool)
        body->SetIsKinematic(true);
}

DrivingInput VehicleController::CurrentInput() const {
    DrivingControls* controls = DrivingControls::Current();
    return controls ? controls->Compose() : mDirectInput.Clamped();
}

void VehicleController::FixedUpdate() {
    engine::Rigidbody* body = Body();
    if (!body) {
        if (!mWarnedNoBody)
            engine::Log::Error("vehicle '" + GetGameObject()->Name() + "' has lost its rigid body");
        mWarnedNoBody = true;
        return;
    }
    float dt = engine::Time::DeltaTime();
    mHoldElapsed += dt;
    if (targetTimeBool != mLastTargetTimeBool) {
        body->SetIsKinematic(!targetTimeBool);
        mLastTargetTimeBool = targetTimeBool;
    }
    if (!targetTimeBool) {
        ApplyFreeze();
        return;
    }
    DrivingInput input = CurrentInput();
    if (StartHoldActive()) {
        input = DrivingInput{};
        input.brake = 1.0f;
        input.handbrake = true;
    }
    mApplied = input;
    if (body->IsKinematic() || dt <= 0.0f)
        return;
    DriveWheels(input, dt);
}

void VehicleController::ApplyFreeze() {
    engine::Rigidbody* body = Body();
    if (!body->IsKinematic())
        body->SetIsKinematic(true);
    mApplied = DrivingInput{};
    mApplied.handbrake = true;
}

void VehicleController::DriveWheels(const DrivingInput& input, float dt) {
    engine::Rigidbody& body = *Body();
    engine::Transform* t = GetTransform();
    engine::PhysicsWorld* world = &GetGameObject()->GetScene()->System<engine::PhysicsWorld>();
    const glm::vec3 up = t->Up();
    const glm::vec3 forward = t->Forward();
    const float speed = glm::dot(body.Velocity(), forward);

    float speedShare =
        settings.maxSpeed > 0.0f ? std::clamp(std::abs(speed) / settings.maxSpeed, 0.0f, 1.0f) : 0.0f;
    mSteer = MoveTowards(mSteer, input.steer, settings.steerSpeed * dt);
    float steerAngle = mSteer * glm::mix(settings.maxSteerAngle, settings.highSpeedSteerAngle, speedShare);

    const int count = static_cast<int>(wheels.size());
    if (count == 0)
        return;
    mWheelStates.resize(wheels.size());
    int driven = 0, handbraked = 0;
    for (const WheelSettings& w : wheels) {
        driven += w.drive;
        handbraked += w.handbrake;
    }

    // Suspension: one ray per wheel along the vehicle's down axis.
    engine::RaycastQuery query;
    query.ignoreBody = &body;
    query.triggers = engine::QueryTriggerInteraction::Ignore;
    std::vector<float> previous(count);
    for (int i = 0; i < count; ++i) {
        const WheelSettings& w = wheels[i];
        WheelState& state = mWheelStates[i];
        previous[i] = state.compression;
        state.steerAngle = w.steer ? steerAngle : 0.0f;
        query.maxDistance = w.suspensionDistance + w.radius;
        engine::RaycastHit hit;
        if (!world->Raycast(t->TransformPoint(w.anchor), -up, hit, query)) {
            state.grounded = false;
            state.compression = 0.0f;
            state.suspensionForce = 0.0f;
            state.hitCollider = nullptr;
            continue;
        }
        state.grounded = true;
        state.compression = std::max(0.0f, query.maxDistance - hit.distance);
        state.hitPoint = hit.point;
        state.hitNormal = hit.normal;
        state.hitCollider = hit.collider;
        float compressionSpeed = (state.compression - previous[i]) / dt;
        state.suspensionForce = std::max(0.0f, w.spring * state.compression + w.damper * compressionSpeed);
    }
    // Anti-roll bars between the left and right wheel of each pair (0-1, 2-3, ...).
    for (int i = 0; i + 1 < count; i += 2) {
        WheelState& left = mWheelStates[i];
        WheelState& right = mWheelStates[i + 1];
        float transfer = (left.compression - right.compression) * settings.antiRoll;
        if (left.grounded)
            left.suspensionForce = std::max(0.0f, left.suspensionForce + transfer);
        if (right.grounded)
            right.suspensionForce = std::max(0.0f, right.suspensionForce - transfer);
    }

    const float wheelMass = body.Mass() / float(count);
    float motor = 0.0f;
    float brake = input.brake;
    if (input.throttle > 0.0f) {
        if (speed < settings.maxSpeed)
            motor = input.throttle * settings.motorForce;
    } else if (input.throttle < 0.0f) {
        if (speed > kReverseBelow)
            brake = std::max(brake, -input.throttle);
        else if (speed > -settings.maxReverseSpeed)
            motor = input.throttle * settings.reverseForce;
    }
    if (!engineRunning)
        motor = 0.0f;

    for (int i = 0; i < count; ++i) {
        const WheelSettings& w = wheels[i];
        WheelState& state = mWheelStates[i];
        if (!state.grounded)
            continue;
        glm::vec3 n = state.hitNormal;
        glm::vec3 heading = glm::angleAxis(glm::radians(state.steerAngle), up) * forward;
        glm::vec3 along = heading - n * glm::dot(heading, n);
        if (glm::length(along) < 1e-4f)
            continue;  // the wheel stands on a wall
        along = glm::normalize(along);
        glm::vec3 side = glm::normalize(glm::cross(n, along));
        glm::vec3 v = body.GetPointVelocity(state.hitPoint);
        float vAlong = glm::dot(v, along);
        float vSide = glm::dot(v, side);

        float longitudinal = 0.0f;
        if (w.drive && driven > 0)
            longitudinal += motor / float(driven);
        float brakeForce = brake * settings.brakeForce / float(count);
        if (input.handbrake && w.handbrake && handbraked > 0)
            brakeForce += settings.handbrakeForce / float(handbraked);
        // Brakes stop the wheel's rolling but never push it backwards.
        longitudinal -= std::copysign(std::min(brakeForce, std::abs(vAlong) * wheelMass / dt), vAlong);
        longitudinal -= vAlong * settings.rollingResistance / float(count);

        float grip = settings.lateralStiffness * ((input.handbrake && w.handbrake) ? 0.6f : 1.0f);
        float lateral = -vSide * wheelMass / dt * grip;

        float limit = settings.grip * state.suspensionForce;
        float total = std::sqrt(longitudinal * longitudinal + lateral * lateral);
        if (total > limit && total > 0.0f) {
            longitudinal *= limit / total;
            lateral *= limit / total;
        }
        body.AddForceAtPosition(up * state.suspensionForce + along * longitudinal + side * lateral,
                                state.hitPoint);
        state.spinAngle = std::fmod(state.spinAngle + glm::degrees(vAlong / w.radius * dt), 360.0f);
    }
}

void VehicleController::LateUpdate() {
    UpdateVisuals();
    UpdateEngineSound(std::clamp(engineSoundSettings.response * engine::Time::DeltaTime(), 0.0f, 1.0f));
}

void VehicleController::UpdateEngineSound(float follow) {
    engine::AudioSource* sound = engineSound.Get();
    if (!sound || !engineRunning)
        return;
    const EngineSoundSettings& s = engineSoundSettings;
    const float load = EngineLoad();
    const float throttle = std::clamp(std::abs(mApplied.throttle), 0.0f, 1.0f);
    const float pitch = s.basePitch + s.loadPitch * load + s.throttlePitch * throttle;
    const float volume = std::min(1.0f, s.idleVolume + s.throttleVolume * throttle + s.loadVolume * load);
    sound->SetPitch(glm::mix(sound->Pitch(), pitch, follow));
    sound->SetVolume(glm::mix(sound->Volume(), volume, follow));
}

void VehicleController::UpdateVisuals() {
    engine::Transform* t = GetTransform();
    for (size_t i = 0; i < wheels.size() && i < mWheelStates.size(); ++i) {
        engine::Transform* visual = wheels[i].visual.Get();
        if (!visual)
            continue;
        const WheelSettings& w = wheels[i];
        const WheelState& state = mWheelStates[i];
        glm::vec3 local = w.anchor - glm::vec3(0.0f, w.suspensionDistance - state.compression, 0.0f);
        glm::quat turn = glm::angleAxis(glm::radians(state.steerAngle), glm::vec3(0, 1, 0)) *
                         glm::angleAxis(glm::radians(state.spinAngle), glm::vec3(1, 0, 0));
        visual->SetPositionAndRotation(t->TransformPoint(local), t->Rotation() * turn);
    }
}

}  // namespace platform
