/*
 * Places a camera behind its target once per frame, in LateUpdate. WantedYaw chooses the heading,
 * the yaw and height are eased toward their goals, KeptClear may pull the result in front of an
 * obstacle, and the camera then looks at the target. The camera's own transform holds the
 * smoothing state: the next frame starts from the yaw and height left here, including a pulled-in
 * height.
 */
#include "game/race/smooth_follow.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"

namespace game {
namespace {

/// Interpolates between two angles in degrees the short way round; t is clamped to 0..1.
float LerpAngle(float from, float to, float t) {
    // fmod keeps the sign of the difference, so both corrections are needed. From 350 to 10 the
    // difference is -340, which becomes +20; halfway gives 360, not 180.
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

    const float wantedYaw = WantedYaw(*followed);
    const float wantedHeight = goal->Position().y + height;
    // The factor is the share of the gap closed this frame: damping 3 at 0.02 s closes 6 percent.
    // Clamping it to 1 stops a long frame from overshooting.
    const float yaw = LerpAngle(self->EulerAngles().y, wantedYaw, rotationDamping * dt);
    const float cameraHeight =
        std::lerp(self->Position().y, wantedHeight, std::clamp(heightDamping * dt, 0.0f, 1.0f));

    const glm::quat heading = engine::EulerToQuat({0.0f, yaw, 0.0f});
    glm::vec3 position = goal->Position() - heading * glm::vec3(0.0f, 0.0f, 1.0f) * distance;
    position.y = cameraHeight;
    if (chase.keepClear) {
        position = KeptClear(*followed, position);
    }
    self->SetPosition(position);
    self->LookAt(goal->Position());
}

float SmoothFollow::WantedYaw(const engine::GameObject& followed) {
    const engine::Transform* goal = followed.GetTransform();
    float yaw = goal->EulerAngles().y;
    if (chase.headingFromForward) {
        const glm::vec3 forward = goal->Forward();
        // Below this a nose-up or nose-down target's heading is mostly noise.
        constexpr float kLevelEnough = 0.25f;
        // The first call accepts any forward, so there is a heading to hold from then on.
        if (forward.x * forward.x + forward.z * forward.z > kLevelEnough * kLevelEnough || !mHeadingKnown) {
            mHeldHeading = glm::degrees(std::atan2(forward.x, forward.z));
            mHeadingKnown = true;
        }
        yaw = mHeldHeading;
    }
    if (chase.turnLeadSeconds > 0.0f) {
        if (const auto* body = followed.GetComponent<engine::Rigidbody>()) {
            // At 0.5 rad/s and a lead of 0.3 s this is about 8.6 degrees. It is added to the local
            // yaw only, so leads never pile up in mHeldHeading.
            const float lead = glm::degrees(body->AngularVelocity().y) * chase.turnLeadSeconds;
            yaw += std::clamp(lead, -chase.maxLeadDegrees, chase.maxLeadDegrees);
        }
    }
    return yaw;
}

glm::vec3 SmoothFollow::KeptClear(engine::GameObject& followed, const glm::vec3& wanted) const {
    engine::Transform* goal = followed.GetTransform();
    const glm::vec3 pivot = goal->Position() + glm::vec3(0.0f, chase.pivotHeight, 0.0f);
    const glm::vec3 line = wanted - pivot;
    const float length = glm::length(line);
    if (!(length > 1e-4f)) {
        return wanted;
    }
    const glm::vec3 direction = line / length;
    const engine::Transform* own = goal->Root();
    for (const engine::RaycastHit& hit :
         engine::Physics::RaycastAll(pivot, direction, length + chase.clearance)) {
        const engine::Collider* collider = hit.collider.Get();
        if (!collider || collider->IsTrigger()) {
            continue;
        }
        // The target's own body and wheels are not in the way.
        engine::Transform* hitTransform = hit.GetTransform();
        if (hitTransform && hitTransform->Root() == own) {
            continue;
        }
        // For a wanted length of 10 and a clearance of 0.4, a hit at 6 puts the camera at 5.6. A
        // hit at 1 would give 0.6, so minimumDistance raises it to 1.5; the inner min stops that
        // floor from pushing the camera past the wanted spot.
        const float kept = std::max(hit.distance - chase.clearance, std::min(chase.minimumDistance, length));
        return pivot + direction * kept;
    }
    return wanted;
}

}  // namespace game
