#pragma once

#include <glm/glm.hpp>

#include "engine/render/ray.h"
#include "engine/scene/component.h"

namespace engine {

/// A perspective camera looking along its object's forward axis (+z), up along its up axis.
class Camera : public Behaviour {
public:
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;

    /// The main camera: the first enabled camera on an active object tagged "MainCamera" in the
    /// active scene; null when there is none.
    static Camera* Main();

    /// Vertical field of view in degrees.
    float FieldOfView() const { return mFieldOfView; }
    /// Clamped to 1e-5 to 179 degrees, like every perspective camera; NaN is ignored.
    void SetFieldOfView(float degrees);
    /// Screen width over height.
    float Aspect() const;

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;
    /// The ray from the camera through a screen point in pixels (origin bottom-left), starting on
    /// the near plane.
    Ray ScreenPointToRay(const glm::vec2& screenPoint) const;
    /// Screen pixels of a world point, with the distance in front of the camera as z (negative
    /// when the point is behind the camera).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;

private:
    float mFieldOfView = 60.0f;
};

}  // namespace engine
