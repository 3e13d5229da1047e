#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "content/vehicle_paints.h"
#include "engine/scene/scene.h"

namespace content {

/// What tells the garage's vehicles apart: name and tuning. They share one body for now; the paint
/// is the vehicle's shared paint material (content/vehicle_paints.h), the one the garage colours.
struct VehicleSpec {
    std::string name;
    float mass = 1300.0f;
    float motorForce = 8000.0f;
    float maxSpeed = 28.0f;
    float brakeForce = 14000.0f;
    float grip = 1.1f;
};

/// The garage's vehicles, index = vehicle number, named as the garage shows them; the tuning
/// follows the garage's speed, braking and nitro ratings.
const std::array<VehicleSpec, kVehicleCount>& VehicleSpecs();

/// A vehicle template and the objects of its four wheels (front left, front right, rear left, rear
/// right), where wheel effects such as track emitters are attached.
struct VehicleTemplate {
    engine::GameObject* root = nullptr;
    std::array<engine::GameObject*, 4> wheels{};
};

/// Tag of the player vehicle's objects (checkpoints count only its colliders).
inline constexpr const char* kPlayerTag = "Player";

/// Makes one vehicle template in the scene: a tagged body with a box collider, a rigid body, the
/// vehicle controller with four ray-cast wheels, and a visual object per wheel.
VehicleTemplate MakeVehicleTemplate(engine::Scene& scene, int number, const VehicleSpec& spec);
/// All 25 templates in vehicle-number order.
std::vector<VehicleTemplate> MakeVehicleTemplates(engine::Scene& scene);

}  // namespace content
