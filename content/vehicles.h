#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/scene.h"

namespace content {

/// What tells the garage's vehicles apart: name, paint and tuning. They share one body for now.
struct VehicleSpec {
    std::string name;
    /// Body paint, linear RGB 0 to 1 (shown once the renderer draws vehicles).
    glm::vec3 colour{1.0f};
    float mass = 1300.0f;
    float motorForce = 8000.0f;
    float maxSpeed = 28.0f;
    float grip = 1.1f;
    float maxSteerAngle = 32.0f;
};

/// The garage's vehicles, index = vehicle number.
const std::array<VehicleSpec, 25>& VehicleSpecs();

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
