#include "content/vehicles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "content/fine_print_pool.h"
#include "content/looks/vehicle_model.h"
#include "content/sound_clips.h"
#include "content/track_content.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/log/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"

namespace content {
namespace {

constexpr float kGravity = 9.81f;
constexpr float kKmhPerMs = 3.6f;
constexpr float kTyreTrackPixels = 2.0f;
// Share of the centre of mass's height where the suspension takes the cornering forces.
constexpr float kRollCentreShare = 0.45f;
// The free-running drag pair (angular, linear) the track emitters put a vehicle back on off
// deformable ground: a template starts on it, so a race drives alike before and after soft ground.
constexpr float kFreeAngularDrag = 0.0f;
constexpr float kFreeLinearDrag = 0.25f;
// The engine sound is heard at full volume up to this distance, metres.
constexpr float kEngineSoundFullVolumeDistance = 10.0f;

constexpr std::array<const char*, 4> kWheelNames = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};

/// The meshes of every vehicle's look, made on first use and shared by all scenes.
const looks::VehicleMeshes& MeshesOf(int number) {
    static std::array<std::unique_ptr<looks::VehicleMeshes>, kVehicleCount> made;
    std::unique_ptr<looks::VehicleMeshes>& slot = made[static_cast<size_t>(number)];
    if (!slot)
        slot = std::make_unique<looks::VehicleMeshes>(
            looks::BuildVehicleMeshes(VehicleSpecs()[static_cast<size_t>(number)].look));
    return *slot;
}

bool ValidNumber(int number) {
    if (number >= 0 && number < kVehicleCount)
        return true;
    engine::Log::Error("vehicle number " + std::to_string(number) + " is not in the catalogue");
    return false;
}

}  // namespace

VehicleSpec SpecOf(const VehicleData& vehicle) {
    VehicleSpec spec;
    spec.name = vehicle.name;
    spec.kind = vehicle.kind;
    spec.look = LookOf(vehicle);
    const float mass = vehicle.mass.mass;
    const float groundY = spec.look.groundY;

    platform::VehicleSettings& s = spec.settings;
    s.mass = mass;
    s.centerOfMass = {0.0f, groundY + vehicle.mass.comHeight, vehicle.mass.comForward};
    s.motorForce = vehicle.engine.launch * mass * kGravity;
    s.reverseForce = 0.5f * s.motorForce;
    s.enginePower = vehicle.engine.powerKw * 1000.0f;
    s.maxSpeed = vehicle.engine.topSpeedKmh / kKmhPerMs;
    s.maxReverseSpeed = std::min(8.0f, 0.3f * s.maxSpeed);
    s.brakeForce = vehicle.handling.brakeDecel * mass;
    s.handbrakeForce = 0.6f * s.brakeForce;
    s.maxSteerAngle = vehicle.handling.steerLock;
    s.highSpeedSteerAngle = vehicle.handling.steerLock * 0.3f;
    s.grip = vehicle.handling.grip;
    s.rollingResistance = vehicle.engine.rolling * mass;
    s.antiRoll = vehicle.handling.antiRoll;
    s.slipForceHeight = kRollCentreShare * vehicle.mass.comHeight;

    // Each axle carries the weight by the centre of mass's place along the wheelbase.
    const float wheelbase = std::max(vehicle.wheels.wheelbase, 0.1f);
    const float frontShare = std::clamp(0.5f + vehicle.mass.comForward / wheelbase, 0.1f, 0.9f);
    const float travel = vehicle.wheels.travel;
    const float sag = kSuspensionSag * travel;
    spec.wheels.resize(4);
    for (size_t i = 0; i < 4; ++i) {
        const bool front = i < 2;
        const looks::WheelLook& wheelLook = spec.look.wheels[i];
        platform::WheelSettings& w = spec.wheels[i];
        const float cornerMass = mass * (front ? frontShare : 1.0f - frontShare) * 0.5f;
        w.radius = wheelLook.radius;
        w.suspensionDistance = travel;
        w.spring = cornerMass * kGravity / sag;
        w.damper = 2.0f * vehicle.handling.damping * std::sqrt(w.spring * cornerMass);
        // The suspension's top: the wheel's centre at rest, plus the travel left above it.
        w.anchor = wheelLook.centre + glm::vec3(0.0f, travel - sag, 0.0f);
        w.steer = front;
        w.drive = true;
        w.handbrake = !front;
    }

    const float underside = spec.look.underside;
    spec.bodySize = {vehicle.body.width, vehicle.body.height, vehicle.body.length};
    spec.bodyCenter = {0.0f, underside + vehicle.body.height * 0.5f, spec.look.centreZ};
    return spec;
}

const std::array<VehicleSpec, kVehicleCount>& VehicleSpecs() {
    static const std::array<VehicleSpec, kVehicleCount> specs = [] {
        std::array<VehicleSpec, kVehicleCount> made;
        for (size_t i = 0; i < made.size(); ++i)
            made[i] = SpecOf(kVehicleCatalog[i]);
        return made;
    }();
    return specs;
}

VehicleTemplate MakeVehicleTemplate(engine::Scene& scene, int number, const VehicleSpec& spec) {
    char name[64];
    std::snprintf(name, sizeof name, "Vehicle %02d %s", number, spec.name.c_str());
    VehicleTemplate made;
    made.root = scene.CreateTemplate(name);
    made.root->SetTag(kPlayerTag);

    auto* body = made.root->AddComponent<engine::BoxCollider>();
    body->SetSize(spec.bodySize);
    body->SetCenter(spec.bodyCenter);
    auto* rigidbody = made.root->AddComponent<engine::Rigidbody>();
    rigidbody->SetMass(spec.settings.mass);
    rigidbody->SetDrag(kFreeLinearDrag);
    rigidbody->SetAngularDrag(kFreeAngularDrag);

    auto* controller = made.root->AddComponent<platform::VehicleController>();
    controller->settings = spec.settings;
    controller->wheels = spec.wheels;
    for (size_t i = 0; i < made.wheels.size(); ++i) {
        engine::GameObject* wheel = scene.CreateObject(kWheelNames[i], made.root);
        wheel->SetTag(kPlayerTag);
        controller->wheels[i].visual = wheel->GetTransform();
        made.wheels[i] = wheel;
    }
    const auto& paints = VehiclePaintMaterials();
    if (ValidNumber(number)) {
        looks::DressVehicle(scene, *made.root, spec.look, MeshesOf(number),
                            paints[static_cast<size_t>(number)], made.wheels);
    }
    auto* engineSound = scene.CreateObject("Engine Sound", made.root)->AddComponent<engine::AudioSource>();
    engineSound->playOnAwake = false;
    engineSound->loop = true;
    engineSound->spatial = true;
    // The follow camera rides about nine metres behind: heard at full volume from there.
    engineSound->minDistance = kEngineSoundFullVolumeDistance;
    engineSound->SetClip(SoundClip(sounds::kEngine));
    controller->engineSound = engineSound;
    WheelTrackSettings tracks;
    // The main ground's canvas has about a pixel a metre: a tyre mark of two.
    tracks.trackSize = kTyreTrackPixels;
    // Near the vehicle the fine print tiles take a print as wide as each tyre. The tread rays see
    // soft ground too: it lies over the tiles, takes the wheel's rut and no tread.
    tracks.treadLayers = kFinePrintLayers | kSoftGroundLayers;
    tracks.treadPixelsPerMetre = FinePrintSettings::ForQuality().PixelsPerMetre();
    for (const looks::WheelLook& wheel : spec.look.wheels)
        tracks.tyreWidths.push_back(wheel.width);
    AddWheelTrackEmitters(made.root, tracks);
    return made;
}

std::vector<VehicleTemplate> MakeVehicleTemplates(engine::Scene& scene) {
    std::vector<VehicleTemplate> made;
    const auto& specs = VehicleSpecs();
    made.reserve(specs.size());
    for (size_t i = 0; i < specs.size(); ++i) {
        made.push_back(MakeVehicleTemplate(scene, static_cast<int>(i), specs[i]));
    }
    return made;
}

void DressVehicleModel(engine::Scene& scene, engine::GameObject& model, int number) {
    if (!ValidNumber(number))
        return;
    std::array<engine::GameObject*, 4> wheels{};
    for (size_t i = 0; i < wheels.size(); ++i)
        wheels[i] = scene.CreateObject(kWheelNames[i], &model);
    const VehicleSpec& spec = VehicleSpecs()[static_cast<size_t>(number)];
    looks::DressVehicle(scene, model, spec.look, MeshesOf(number),
                        VehiclePaintMaterials()[static_cast<size_t>(number)], wheels);
}

}  // namespace content
