#include "content/vehicles.h"

#include <cstdio>
#include <memory>

#include "content/sound_clips.h"
#include "content/track_content.h"
#include "content/vehicle_catalog.h"
#include "content/vehicle_paints.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"

namespace content {
namespace {

// The shared body: a box 1.8 m wide, 0.7 m tall and 4.2 m long whose origin sits 0.15 m below its
// middle; the wheels hang from just under the origin.
constexpr glm::vec3 kBodySize{1.8f, 0.7f, 4.2f};
constexpr glm::vec3 kBodyCenter{0.0f, 0.15f, 0.0f};
constexpr float kHalfTrack = 0.8f;
constexpr float kFrontAxle = 1.35f;
constexpr float kRearAxle = -1.3f;
constexpr float kWheelAnchorY = -0.05f;
constexpr float kWheelRadius = 0.35f;
constexpr float kTyreTrackPixels = 2.0f;
// The engine sound is heard at full volume up to this distance, metres.
constexpr float kEngineSoundFullVolumeDistance = 10.0f;

constexpr std::array<const char*, 4> kWheelNames = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};

/// Tuning from the garage's ratings: speed (60 to 130) sets the top speed, braking (800 to 1450)
/// the brakes and the weight, nitro (6 to 30) the engine's pull.
VehicleSpec Spec(const VehicleRating& rating) {
    const float speed = rating.speed;
    const float braking = rating.braking;
    const float nitro = rating.nitro;
    VehicleSpec spec;
    spec.name = rating.name;
    spec.maxSpeed = 18.0f + 0.1f * speed;
    spec.brakeForce = 12.0f * braking;
    spec.mass = 1000.0f + 0.4f * braking;
    spec.motorForce = spec.mass * (5.0f + 0.08f * nitro);
    spec.grip = 1.05f + 0.0001f * braking;
    return spec;
}

}  // namespace

const std::array<VehicleSpec, kVehicleCount>& VehicleSpecs() {
    static const std::array<VehicleSpec, kVehicleCount> specs = [] {
        std::array<VehicleSpec, kVehicleCount> made;
        for (size_t i = 0; i < made.size(); ++i)
            made[i] = Spec(kVehicleCatalog[i]);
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
    body->SetSize(kBodySize);
    body->SetCenter(kBodyCenter);
    made.root->AddComponent<engine::Rigidbody>()->SetMass(spec.mass);

    const auto& paints = VehiclePaintMaterials();
    if (number >= 0 && number < static_cast<int>(paints.size())) {
        made.root->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
            paints[static_cast<size_t>(number)]);
    }

    auto* controller = made.root->AddComponent<platform::VehicleController>();
    controller->settings.mass = spec.mass;
    controller->settings.motorForce = spec.motorForce;
    controller->settings.maxSpeed = spec.maxSpeed;
    controller->settings.brakeForce = spec.brakeForce;
    controller->settings.grip = spec.grip;
    controller->wheels = platform::VehicleController::FourWheels(kHalfTrack, kFrontAxle, kRearAxle,
                                                                 kWheelAnchorY, kWheelRadius);
    for (size_t i = 0; i < made.wheels.size(); ++i) {
        engine::GameObject* wheel = scene.CreateObject(kWheelNames[i], made.root);
        wheel->SetTag(kPlayerTag);
        wheel->GetTransform()->SetLocalPosition(controller->wheels[i].anchor);
        controller->wheels[i].visual = wheel->GetTransform();
        made.wheels[i] = wheel;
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

}  // namespace content
