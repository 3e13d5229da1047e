#pragma once

#include "engine/physics/collider.h"

namespace engine {

/// A box of a given size (full edge lengths, object-local), centred on Center().
class BoxCollider : public Collider {
public:
    glm::vec3 Size() const { return mSize; }
    /// Negative edges count as their absolute value.
    void SetSize(const glm::vec3& size);

    std::unique_ptr<detail::BuiltShape> BuildShape(const glm::vec3& lossyScale) const override;

private:
    glm::vec3 mSize{1.0f};
};

}  // namespace engine
