#pragma once

#include "engine/physics/collider.h"

namespace engine {

/// A capsule along a local axis (0 = x, 1 = y, 2 = z), centred on Center(). Height is the full
/// length including both caps; a height below twice the radius gives a sphere.
class CapsuleCollider : public Collider {
public:
    float Radius() const { return mRadius; }
    void SetRadius(float radius);
    float Height() const { return mHeight; }
    void SetHeight(float height);
    int Direction() const { return mDirection; }
    /// Values outside 0 to 2 are logged and ignored.
    void SetDirection(int axis);

    std::unique_ptr<detail::BuiltShape> BuildShape(const glm::vec3& lossyScale) const override;

private:
    float mRadius = 0.5f;
    float mHeight = 2.0f;
    int mDirection = 1;
};

}  // namespace engine
