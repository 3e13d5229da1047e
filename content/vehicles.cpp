#include "content/vehicles.h"

#include <cstdio>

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

constexpr std::array<const char*, 4> kWheelNames = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};

VehicleSpec Spec(const char* name, glm::vec3 colour, float mass, float motor, float speed, float grip) {
    VehicleSpec spec;
    spec.name = name;
    spec.colour = colour;
    spec.mass = mass;
    spec.motorForce = motor;
    spec.maxSpeed = speed;
    spec.grip = grip;
    return spec;
}

}  // namespace

const std::array<VehicleSpec, 25>& VehicleSpecs() {
    static const std::array<VehicleSpec, 25> specs = {
        Spec("Mud Runner", {0.80f, 0.20f, 0.15f}, 1300, 8000, 26, 1.10f),
        Spec("Dust Devil", {0.90f, 0.65f, 0.20f}, 1250, 7800, 27, 1.05f),
        Spec("Rock Hopper", {0.25f, 0.45f, 0.80f}, 1400, 8600, 25, 1.15f),
        Spec("Trail Fox", {0.95f, 0.45f, 0.10f}, 1200, 7600, 28, 1.05f),
        Spec("Ridge Goat", {0.35f, 0.60f, 0.30f}, 1450, 8800, 24, 1.20f),
        Spec("Sand Viper", {0.85f, 0.80f, 0.55f}, 1150, 7400, 29, 1.00f),
        Spec("Creek Bear", {0.45f, 0.30f, 0.20f}, 1600, 9600, 23, 1.20f),
        Spec("Gravel Hawk", {0.60f, 0.60f, 0.65f}, 1280, 8100, 27, 1.10f),
        Spec("Bog Beast", {0.20f, 0.35f, 0.20f}, 1700, 10000, 22, 1.25f),
        Spec("Canyon Cat", {0.95f, 0.85f, 0.20f}, 1220, 7900, 28, 1.05f),
        Spec("Storm Ox", {0.30f, 0.30f, 0.35f}, 1650, 9800, 23, 1.20f),
        Spec("Dune Wolf", {0.75f, 0.55f, 0.35f}, 1180, 7500, 29, 1.00f),
        Spec("Forest Elk", {0.15f, 0.50f, 0.35f}, 1500, 9000, 25, 1.15f),
        Spec("Ash Raven", {0.10f, 0.10f, 0.12f}, 1320, 8300, 27, 1.10f),
        Spec("Clay Badger", {0.70f, 0.40f, 0.30f}, 1420, 8700, 25, 1.15f),
        Spec("Frost Lynx", {0.85f, 0.92f, 0.98f}, 1260, 8000, 28, 1.05f),
        Spec("Iron Boar", {0.40f, 0.42f, 0.45f}, 1750, 10200, 22, 1.25f),
        Spec("Reed Heron", {0.55f, 0.75f, 0.85f}, 1240, 7900, 28, 1.05f),
        Spec("Slate Rhino", {0.35f, 0.38f, 0.42f}, 1800, 10500, 21, 1.25f),
        Spec("Amber Coyote", {0.95f, 0.60f, 0.15f}, 1210, 7700, 29, 1.05f),
        Spec("Moss Turtle", {0.40f, 0.55f, 0.25f}, 1550, 9300, 24, 1.20f),
        Spec("Ruby Falcon", {0.75f, 0.05f, 0.15f}, 1190, 7600, 30, 1.00f),
        Spec("Copper Mule", {0.72f, 0.45f, 0.20f}, 1480, 8900, 25, 1.15f),
        Spec("Night Jackal", {0.12f, 0.12f, 0.30f}, 1300, 8200, 27, 1.10f),
        Spec("Solar Bison", {0.98f, 0.75f, 0.05f}, 1680, 9900, 23, 1.20f),
    };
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

    auto* controller = made.root->AddComponent<platform::VehicleController>();
    controller->settings.mass = spec.mass;
    controller->settings.motorForce = spec.motorForce;
    controller->settings.maxSpeed = spec.maxSpeed;
    controller->settings.grip = spec.grip;
    controller->settings.maxSteerAngle = spec.maxSteerAngle;
    controller->wheels = platform::VehicleController::FourWheels(kHalfTrack, kFrontAxle, kRearAxle,
                                                                 kWheelAnchorY, kWheelRadius);
    for (size_t i = 0; i < made.wheels.size(); ++i) {
        engine::GameObject* wheel = scene.CreateObject(kWheelNames[i], made.root);
        wheel->SetTag(kPlayerTag);
        wheel->GetTransform()->SetLocalPosition(controller->wheels[i].anchor);
        controller->wheels[i].visual = wheel->GetTransform();
        made.wheels[i] = wheel;
    }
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
