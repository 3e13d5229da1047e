#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace game {

/// Heading of a vector about the vertical axis, degrees 0 to 360: atan2(x, z), so (0, 0, 1) is 0
/// and (1, 0, 0) is 90. The zero vector gives 0.
float HeadingDegrees(const glm::vec3& v);

/// A turn of `degrees` about the vertical axis; +90 turns the forward axis (0, 0, 1) onto the
/// right axis (1, 0, 0).
glm::quat YawRotation(float degrees);

}  // namespace game
