#pragma once

#include <glm/glm.hpp>

#include "engine/physics/box_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "platform/vehicle/vehicle_controller.h"
#include "tests/support/physics_builders.h"

namespace vehicle_test {

/// A 1300 kg car template: one body box, four wheels, the player's tag on its collider.
inline engine::GameObject* CarTemplate(engine::Scene& scene, const char* name = "car") {
    engine::GameObject* car = scene.CreateTemplate(name);
    car->SetTag("Player");
    auto* box = car->AddComponent<engine::BoxCollider>();
    box->SetSize({1.8f, 0.6f, 4.0f});
    box->SetCenter({0.0f, 0.1f, 0.0f});
    auto* controller = car->AddComponent<platform::VehicleController>();
    controller->wheels = platform::VehicleController::FourWheels(0.8f, 1.3f, -1.3f, -0.1f);
    engine::GameObject* wheel = scene.CreateObject("wheelFL", car);
    controller->wheels[0].visual = wheel->GetTransform();
    return car;
}

/// A flat square ground (side in metres) whose top is at height 0.
inline void FlatGround(engine::Scene& scene, float side = 400.0f) {
    testing_support::StaticBox(scene, "ground", {0.0f, -0.5f, 0.0f}, {side, 1.0f, side});
}

}  // namespace vehicle_test
