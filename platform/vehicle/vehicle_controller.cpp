#include "platform/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/log/log.h"
#include "engine/physics/physics.h"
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
// Below this rolling speed (m/s) a braked wheel also holds against the slope.
constexpr float kHoldBelow = 1.0f;
// The bump stop is this many times stiffer than the spring.
constexpr float kBumpStopStiffness = 8.0f;
// The most a corner's suspension pushes, in multiples of the weight it carries at rest.
constexpr float kMaxCornerLoad = 8.0f;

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

float VehicleController::DriveForce(float speed) const {
    float pull = settings.motorForce;
    if (settings.enginePower > 0.0f && speed > 0.0f)
        pull = std::min(pull, settings.enginePower / speed);
    const float band = std::max(settings.topGearFade * settings.maxSpeed, 0.1f);
    return pull * std::clamp((settings.maxSpeed - speed) / band, 0.0f, 1.0f);
}

float VehicleController::ContactMass(const engine::Rigidbody& body, const glm::vec3& point,
                                     const glm::vec3& direction) {
    const glm::vec3 r = point - body.WorldCenterOfMass();
    const glm::vec3 turn = glm::cross(body.InverseInertiaTimes(glm::cross(r, direction)), r);
    const float inverse = 1.0f / body.Mass() + glm::dot(turn, direction);
    return inverse > 0.0f ? 1.0f / inverse : body.Mass();
}

float VehicleController::SurfaceGrip(const engine::Collider* ground) const {
    if (!ground || settings.referenceFriction <= 0.0f)
        return settings.grip;
    return settings.grip * std::clamp(ground->Friction() / settings.referenceFriction, 0.0f, 2.0f);
}

void VehicleController::DriveWheels(const DrivingInput& input, float dt) {
    engine::Rigidbody& body = *Body();
    engine::Transform* t = GetTransform();
    engine::PhysicsWorld* world = &GetGameObject()->GetScene()->System<engine::PhysicsWorld>();
    const glm::vec3 up = t->Up();
    const glm::vec3 forward = t->Forward();
    const glm::vec3 gravity = engine::Physics::Gravity();
    const float speed = glm::dot(body.Velocity(), forward);

    float speedShare =
        settings.maxSpeed > 0.0f ? std::clamp(std::abs(speed) / settings.maxSpeed, 0.0f, 1.0f) : 0.0f;
    mSteer = MoveTowards(mSteer, input.steer, settings.steerSpeed * dt);
    float steerAngle = mSteer * glm::mix(settings.maxSteerAngle, settings.highSpeedSteerAngle, speedShare);

    const int count = static_cast<int>(wheels.size());
    if (count == 0)
        return;
    mWheelStates.resize(wheels.size());
    int handbraked = 0;
    for (const WheelSettings& w : wheels)
        handbraked += w.handbrake;

    // Suspension: one ray per wheel along the vehicle's down axis.
    engine::RaycastQuery query;
    query.ignoreBody = &body;
    query.triggers = engine::QueryTriggerInteraction::Ignore;
    for (int i = 0; i < count; ++i) {
        const WheelSettings& w = wheels[i];
        WheelState& state = mWheelStates[i];
        const float previous = state.compression;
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
        const float compressionSpeed = (state.compression - previous) / dt;
        float spring = w.spring * state.compression;
        const float beyondTravel = state.compression - w.suspensionDistance;
        if (beyondTravel > 0.0f)
            spring += w.spring * kBumpStopStiffness * beyondTravel;
        // The tyre itself gives on a hard hit: no corner pushes with more than a few times the
        // weight it carries at rest, so a rock under one wheel of a short-travel tractor lifts it
        // rather than throwing it over.
        const float cornerWeight = body.Mass() * glm::length(gravity) / float(wheels.size());
        state.suspensionForce =
            std::clamp(spring + w.damper * compressionSpeed, 0.0f, kMaxCornerLoad * cornerWeight);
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
        motor = input.throttle * DriveForce(speed);
    } else if (input.throttle < 0.0f) {
        if (speed > kReverseBelow)
            brake = std::max(brake, -input.throttle);
        else if (speed > -settings.maxReverseSpeed)
            motor = input.throttle * settings.reverseForce;
    }
    if (!engineRunning)
        motor = 0.0f;
    if (input.throttle == 0.0f && std::abs(speed) < settings.hillHoldBelow)
        brake = 1.0f;
    // The drive goes to the driven wheels by the load each carries, as a locked drive line puts it
    // where the tyres can use it.
    float drivenLoad = 0.0f, load = 0.0f;
    for (int i = 0; i < count; ++i) {
        if (mWheelStates[i].grounded)
            load += mWheelStates[i].suspensionForce;
        if (wheels[i].drive && mWheelStates[i].grounded)
            drivenLoad += mWheelStates[i].suspensionForce;
    }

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
        // The share of the body's weight this tyre holds on a slope: as much as it carries, so the
        // holding forces turn the body no more than its weight does.
        const float weightShare = load > 0.0f ? body.Mass() * state.suspensionForce / load : wheelMass;
        float vAlong = glm::dot(v, along);
        float vSide = glm::dot(v, side);

        float longitudinal = 0.0f;
        if (w.drive && drivenLoad > 0.0f)
            longitudinal += motor * state.suspensionForce / drivenLoad;
        float brakeForce = brake * settings.brakeForce / float(count);
        if (input.handbrake && w.handbrake && handbraked > 0)
            brakeForce += settings.handbrakeForce / float(handbraked);
        if (brakeForce > 0.0f) {
            // A braked wheel stops its rolling and, nearly stopped, holds against the slope; it never
            // pushes the vehicle backwards.
            float hold = -vAlong / dt * ContactMass(body, state.hitPoint, along) / float(count);
            if (std::abs(vAlong) < kHoldBelow)
                hold -= glm::dot(gravity, along) * weightShare + glm::dot(up, along) * state.suspensionForce;
            longitudinal += std::clamp(hold, -brakeForce, brakeForce);
        }
        longitudinal -= vAlong * settings.rollingResistance / float(count);

        // The tyre cancels a share of its sideways slip each step, as much as the body moves for at
        // its contact (a push low on a tall body also rolls it, so less is needed), and holds the
        // slope's and its own spring's sideways pull, up to its grip.
        float stiffness = settings.lateralStiffness * ((input.handbrake && w.handbrake) ? 0.6f : 1.0f);
        const glm::vec3 slipPoint = state.hitPoint + up * settings.slipForceHeight;
        float slip = -vSide / dt * stiffness * ContactMass(body, slipPoint, side) / float(count);
        float hold = -glm::dot(gravity, side) * weightShare - glm::dot(up, side) * state.suspensionForce;

        float limit = SurfaceGrip(state.hitCollider.Get()) * state.suspensionForce;
        float lateral = slip + hold;
        float total = std::sqrt(longitudinal * longitudinal + lateral * lateral);
        if (total > limit && total > 0.0f) {
            longitudinal *= limit / total;
            slip *= limit / total;
            hold *= limit / total;
        }
        // The slope's hold acts where the tyre meets the ground (a steep side slope can tip a tall
        // vehicle over); the cornering force reaches the body through the suspension's links, higher
        // up, so a turn leans the body without flipping it on flat ground.
        body.AddForceAtPosition(up * state.suspensionForce + along * longitudinal + side * hold,
                                state.hitPoint);
        body.AddForceAtPosition(side * slip, slipPoint);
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
        // On the bump stop the wheel goes no higher: the body sinks onto it instead.
        const float compression = std::clamp(state.compression, 0.0f, w.suspensionDistance);
        glm::vec3 local = w.anchor - glm::vec3(0.0f, w.suspensionDistance - compression, 0.0f);
        glm::quat turn = glm::angleAxis(glm::radians(state.steerAngle), glm::vec3(0, 1, 0)) *
                         glm::angleAxis(glm::radians(state.spinAngle), glm::vec3(1, 0, 0));
        visual->SetPositionAndRotation(t->TransformPoint(local), t->Rotation() * turn);
    }
}

}  // namespace platform
