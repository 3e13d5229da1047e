#include "game/ground/surface_pose.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace game {

bool HorizontalMap::Finite() const {
    const double values[] = {rowX.x, rowX.y, rowX.z, rowZ.x, rowZ.y, rowZ.z, offsetX, offsetZ, termScale};
    return std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); });
}

SurfacePose SurfacePose::FromMatrix(const glm::mat4& localToWorld) {
    SurfacePose pose;
    pose.mUsesMatrix = true;
    pose.mMatrix = localToWorld;
    return pose;
}

SurfacePose SurfacePose::FromPositionRotationScale(const glm::vec3& position, const glm::quat& rotation,
                                                   const glm::vec3& scale) {
    SurfacePose pose;
    pose.mUsesMatrix = false;
    pose.mPosition = position;
    pose.mRotation = rotation;
    pose.mScale = scale;
    return pose;
}

HorizontalMap SurfacePose::Horizontal() const {
    HorizontalMap map;
    if (mUsesMatrix) {
        const glm::dmat4 m(mMatrix);
        map.rowX = glm::dvec3(m[0][0], m[1][0], m[2][0]);
        map.rowZ = glm::dvec3(m[0][2], m[1][2], m[2][2]);
        map.offsetX = m[3][0];
        map.offsetZ = m[3][2];
        const auto absSum = [](const glm::dvec3& row) {
            return std::abs(row.x) + std::abs(row.y) + std::abs(row.z);
        };
        map.termScale = std::max(absSum(map.rowX), absSum(map.rowZ));
        map.heightFree = mMatrix[1][0] == 0.0f && mMatrix[1][2] == 0.0f;
        return map;
    }
    // Columns of v -> rotation * (scale * v), evaluated in double with the same formula.
    const glm::dquat q(mRotation);
    const glm::dvec3 s(mScale);
    const glm::dvec3 c0 = q * glm::dvec3(s.x, 0.0, 0.0);
    const glm::dvec3 c1 = q * glm::dvec3(0.0, s.y, 0.0);
    const glm::dvec3 c2 = q * glm::dvec3(0.0, 0.0, s.z);
    map.rowX = glm::dvec3(c0.x, c1.x, c2.x);
    map.rowZ = glm::dvec3(c0.z, c1.z, c2.z);
    map.offsetX = mPosition.x;
    map.offsetZ = mPosition.z;
    // The rotation formula's intermediate terms (the two cross products) can be larger than its
    // result; bound them so the rounding margin covers them too.
    const double u = std::max({std::abs(q.x), std::abs(q.y), std::abs(q.z)});
    const double sMax = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    map.termScale = 3.0 * sMax * (1.0 + 4.0 * std::abs(q.w) * u + 8.0 * u * u);
    // A turn about the vertical only: the rotation formula's x and z never multiply the height
    // by anything but the zero x and z parts of the quaternion.
    map.heightFree = mRotation.x == 0.0f && mRotation.z == 0.0f;
    return map;
}

}  // namespace game
