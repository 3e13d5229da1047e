#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace testing_support {

/// A static box (no body) of that full size centred at the position.
inline engine::GameObject* StaticBox(engine::Scene& scene, const std::string& name, const glm::vec3& position,
                                     const glm::vec3& size,
                                     const glm::quat& rotation = glm::quat(1, 0, 0, 0)) {
    engine::GameObject* object = scene.CreateObject(name);
    object->GetTransform()->SetPositionAndRotation(position, rotation);
    object->AddComponent<engine::BoxCollider>()->SetSize(size);
    return object;
}

/// A dynamic box of that size and mass.
inline engine::GameObject* DynamicBox(engine::Scene& scene, const std::string& name,
                                      const glm::vec3& position, const glm::vec3& size = glm::vec3(1.0f),
                                      float mass = 1.0f) {
    engine::GameObject* object = StaticBox(scene, name, position, size);
    object->AddComponent<engine::Rigidbody>()->SetMass(mass);
    return object;
}

}  // namespace testing_support
