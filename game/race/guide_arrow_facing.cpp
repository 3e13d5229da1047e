#include "game/race/guide_arrow_facing.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace game {

void GuideArrowFacing::LateUpdate() {
    engine::Transform* self = GetTransform();
    engine::Transform* view = self->Parent();
    if (!view) {
        return;
    }
    // The aim the route gave this frame, in the view's frame; its height is dropped, so only the
    // bearing counts. Straight up or down keeps the last bearing rather than a random one.
    const glm::vec3 aim = glm::inverse(view->Rotation()) * self->Forward();
    if (aim.x * aim.x + aim.z * aim.z > 1e-8f) {
        mBearing = glm::degrees(std::atan2(aim.x, aim.z));
    }
    const glm::quat tilt = glm::angleAxis(glm::radians(-tiltDegrees), glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::quat turn = glm::angleAxis(glm::radians(mBearing), glm::vec3(0.0f, 1.0f, 0.0f));
    self->SetLocalRotation(tilt * turn);
}

}  // namespace game
