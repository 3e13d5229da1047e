#include "game/ground/furrow_yaw.h"

#include <cmath>

namespace game {

float HeadingDegrees(const glm::vec3& v) {
    float degrees = glm::degrees(std::atan2(v.x, v.z));
    if (degrees < 0.0f)
        degrees += 360.0f;
    // A tiny negative angle wraps to exactly 360 in floats; keep the range half-open.
    return degrees >= 360.0f ? 0.0f : degrees;
}

glm::quat YawRotation(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f));
}

}  // namespace game
