/*
 * Turns a radius, a full height and an axis into a Bullet capsule sized for the object's scale.
 * The setters store the plain unscaled values and report the change; scaling and limits are
 * applied only when the shape is built.
 */
#include "engine/physics/capsule_collider.h"

#include <algorithm>

#include <glm/gtc/constants.hpp>

#include "engine/log/log.h"
#include "engine/physics/physics_entries.h"
#include "engine/scene/game_object.h"

namespace engine {

void CapsuleCollider::SetRadius(float radius) {
    mRadius = std::abs(radius);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    mHeight = std::abs(height);
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::Warning("capsule direction " + std::to_string(axis) + " is not 0, 1 or 2");
        return;
    }
    mDirection = axis;
    ShapeChanged();
}

// Bullet wants the length between the cap centres, so both radii come off the scaled height. The
// larger cross-axis scale sets the radius: with the default size and scale (2, 3, 1), the radius
// is 1 and the cylinder 2 * 3 - 2 = 4.
std::unique_ptr<detail::BuiltShape> CapsuleCollider::BuildShape(const glm::vec3& lossyScale) const {
    glm::vec3 s = glm::abs(lossyScale);
    float along = s[mDirection];
    float across = std::max(s[(mDirection + 1) % 3], s[(mDirection + 2) % 3]);
    float radius = std::max(mRadius * across, 1e-4f);
    float cylinder = std::max(mHeight * along - 2.0f * radius, 0.0f);
    auto built = std::make_unique<detail::BuiltShape>();
    switch (mDirection) {
        case 0:
            built->shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
            break;
        case 2:
            built->shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            break;
        default:
            built->shape = std::make_unique<btCapsuleShape>(radius, cylinder);
            break;
    }
    float pi = glm::pi<float>();
    built->volume = pi * radius * radius * cylinder + 4.0f / 3.0f * pi * radius * radius * radius;
    return built;
}

}  // namespace engine
