/*
 * Moves its own object behind a target once per frame. Heading and height are each eased from the
 * object's present values, while the distance behind the target is applied in full, so only
 * turning and climbing lag.
 */
#include "game/race/smooth_follow.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/transform.h"
#include "engine/time/time.h"

namespace game {
namespace {

/// Interpolates between two angles in degrees the short way round; t is clamped to 0..1.
float LerpAngle(float from, float to, float t) {
    // From 350 to 10 the raw difference is -340, which becomes +20. The result may leave 0..360,
    // as 370 does here, and still names the same direction.
    float delta = std::fmod(to - from, 360.0f);
    if (delta > 180.0f) {
        delta -= 360.0f;
    } else if (delta < -180.0f) {
        delta += 360.0f;
    }
    return from + delta * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace

void SmoothFollow::LateUpdate() {
    engine::GameObject* followed = target.Get();
    if (!followed) {
        return;
    }
    const engine::Transform* goal = followed->GetTransform();
    engine::Transform* self = GetTransform();
    const float dt = engine::Time::DeltaTime();

    const float wantedYaw = goal->EulerAngles().y;
    const float wantedHeight = goal->Position().y + height;
    const float yaw = LerpAngle(self->EulerAngles().y, wantedYaw, rotationDamping * dt);
    const float cameraHeight =
        std::lerp(self->Position().y, wantedHeight, std::clamp(heightDamping * dt, 0.0f, 1.0f));

    const glm::quat heading = engine::EulerToQuat({0.0f, yaw, 0.0f});
    // The heading holds yaw alone, so the target's pitch and roll don't swing the camera.
    glm::vec3 position = goal->Position() - heading * glm::vec3(0.0f, 0.0f, 1.0f) * distance;
    position.y = cameraHeight;
    self->SetPosition(position);
    // Aiming comes after the move because the direction depends on the new position.
    self->LookAt(goal->Position());
}

}  // namespace game
