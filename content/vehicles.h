#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "content/looks/vehicle_look.h"
#include "content/vehicle_catalog.h"
#include "content/vehicle_paints.h"
#include "engine/scene/scene.h"
#include "platform/vehicle/vehicle_settings.h"
#include "platform/vehicle/wheel_settings.h"

namespace content {

/// A vehicle of the catalogue turned into what the physics and the renderer take: its driving
/// settings, its four wheels (front left, front right, rear left, rear right), its body collider and
/// its look. Made from the catalogue's values alone (see SpecOf).
struct VehicleSpec {
    std::string name;
    VehicleClass kind = VehicleClass::Hatchback;
    platform::VehicleSettings settings;
    std::vector<platform::WheelSettings> wheels;
    /// The body's box collider: full size and centre in the vehicle's space.
    glm::vec3 bodySize{1.8f, 1.2f, 4.0f};
    glm::vec3 bodyCenter{0.0f};
    looks::VehicleLook look;
};

/// The driving settings, wheels, collider and look of one catalogue entry: motor pull = launch ×
/// weight, power and top speed as given, brakes = deceleration × mass; each wheel's spring carries
/// its axle's share of the weight at kSuspensionSag of its travel, damped at the given ratio.
VehicleSpec SpecOf(const VehicleData& vehicle);
/// SpecOf for every vehicle, index = vehicle number.
const std::array<VehicleSpec, kVehicleCount>& VehicleSpecs();

/// Share of the suspension's travel a wheel is pressed in by the vehicle's weight at rest.
inline constexpr float kSuspensionSag = 0.4f;

/// A vehicle template and the objects of its four wheels (front left, front right, rear left, rear
/// right), where wheel effects such as track emitters are attached.
struct VehicleTemplate {
    engine::GameObject* root = nullptr;
    std::array<engine::GameObject*, 4> wheels{};
};

/// Tag of the player vehicle's objects (checkpoints count only its colliders).
inline constexpr const char* kPlayerTag = "Player";

/// Makes one vehicle template in the scene: a tagged body with a box collider, a rigid body on the
/// free-running drag, the vehicle controller with its four ray-cast wheels, and the look (shell,
/// trim and a wheel model on each wheel object, which the controller turns and moves).
VehicleTemplate MakeVehicleTemplate(engine::Scene& scene, int number, const VehicleSpec& spec);
/// All 25 templates in vehicle-number order.
std::vector<VehicleTemplate> MakeVehicleTemplates(engine::Scene& scene);

/// The garage's model of a vehicle: its look on the object, wheels standing at rest.
void DressVehicleModel(engine::Scene& scene, engine::GameObject& model, int number);

}  // namespace content
