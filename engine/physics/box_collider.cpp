#include "engine/physics/box_collider.h"

#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_entries.h"

namespace engine {

void BoxCollider::SetSize(const glm::vec3& size) {
    mSize = glm::abs(size);
    ShapeChanged();
}

std::unique_ptr<detail::BuiltShape> BoxCollider::BuildShape(const glm::vec3& lossyScale) const {
    glm::vec3 extents = mSize * glm::abs(lossyScale);
    auto built = std::make_unique<detail::BuiltShape>();
    // Bullet keeps the margin inside a box's extents, so the surface stays where it is drawn.
    built->shape = std::make_unique<btBoxShape>(detail::ToBt(glm::max(extents * 0.5f, glm::vec3(1e-4f))));
    built->volume = extents.x * extents.y * extents.z;
    return built;
}

}  // namespace engine
