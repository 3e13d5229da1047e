/*
 * Animates looks frame by frame: Spinner writes its object's local rotation and height, Pulse its
 * renderer's colour, both from phases wrapped to stay small.
 */
#include "content/looks/spinner.h"

#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/graphics/material.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"

namespace content::looks {

void Spinner::Start() {
    // The bob swings around this height, so place the object before Start runs; later changes to y
    // are overwritten while it bobs.
    mBaseY = GetTransform()->LocalPosition().y;
}

void Spinner::Update() {
    const float dt = engine::Time::DeltaTime();
    mAngle = std::fmod(mAngle + degreesPerSecond * dt, 360.0f);
    engine::Transform* t = GetTransform();
    t->SetLocalRotation(glm::angleAxis(glm::radians(mAngle), glm::vec3(0, 1, 0)));
    // A zero period would divide by zero, so it switches the bob off.
    if (bobHeight != 0.0f && bobSeconds > 0.0f) {
        mPhase = std::fmod(mPhase + dt / bobSeconds, 1.0f);
        glm::vec3 p = t->LocalPosition();
        p.y = mBaseY + bobHeight * std::sin(glm::two_pi<float>() * mPhase);
        t->SetLocalPosition(p);
    }
}

void Pulse::Update() {
    if (periodSeconds <= 0.0f)
        return;
    auto* renderer = GetGameObject()->GetComponent<engine::MeshRenderer>();
    if (!renderer || !renderer->SharedMaterial())
        return;
    mPhase = std::fmod(mPhase + engine::Time::DeltaTime() / periodSeconds, 1.0f);
    // Maps the sine from -1..1 to a blend of 0..1, starting near the middle.
    const float k = 0.5f + 0.5f * std::sin(glm::two_pi<float>() * mPhase);
    renderer->GetMaterial()->SetColor(
        "_Color",
        engine::Color(fromR + (toR - fromR) * k, fromG + (toG - fromG) * k, fromB + (toB - fromB) * k, 1.0f));
}

}  // namespace content::looks
