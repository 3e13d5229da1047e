/*
 * Builds a Bullet sphere and its volume from a radius and the object's scale.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>

#include <glm/gtc/constants.hpp>

#include "engine/physics/physics_entries.h"

namespace engine {

void SphereCollider::SetRadius(float radius) {
    mRadius = std::abs(radius);
    ShapeChanged();
}

std::unique_ptr<detail::BuiltShape> SphereCollider::BuildShape(const glm::vec3& lossyScale) const {
    glm::vec3 s = glm::abs(lossyScale);
    // Radius 0.5 under scale (1, -2, 3) gives 1.5; the floor keeps a zero radius or scale from
    // yielding zero volume.
    float radius = std::max(mRadius * std::max({s.x, s.y, s.z}), 1e-4f);
    auto built = std::make_unique<detail::BuiltShape>();
    built->shape = std::make_unique<btSphereShape>(radius);
    built->volume = 4.0f / 3.0f * glm::pi<float>() * radius * radius * radius;
    return built;
}

}  // namespace engine
