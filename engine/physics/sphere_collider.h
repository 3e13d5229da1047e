#pragma once

#include "engine/physics/collider.h"

namespace engine {

/// A sphere centred on Center(); the radius scales with the largest axis of the lossy scale.
class SphereCollider : public Collider {
public:
    float Radius() const { return mRadius; }
    void SetRadius(float radius);

    std::unique_ptr<detail::BuiltShape> BuildShape(const glm::vec3& lossyScale) const override;

private:
    float mRadius = 0.5f;
};

}  // namespace engine
