#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace game {

/// The affine map x = dot(rowX, v) + offsetX, z = dot(rowZ, v) + offsetZ from mesh-local
/// positions to horizontal world coordinates, in double precision, with a bound on the size of
/// the terms the 32-bit conversion rounds (per unit of the largest vertex component).
struct HorizontalMap {
    glm::dvec3 rowX{1.0, 0.0, 0.0};
    glm::dvec3 rowZ{0.0, 0.0, 1.0};
    double offsetX = 0.0;
    double offsetZ = 0.0;
    double termScale = 1.0;
    /// False when some entry is infinite or NaN (no index can be kept then).
    bool Finite() const;
};

/// How a deformable surface converts mesh-local vertices to world space for the track test:
/// either its full local-to-world matrix (a request made on the main thread) or its world
/// position, world rotation and own local scale (the worker's conversion). The two agree only
/// for surfaces whose parents are not scaled.
class SurfacePose {
public:
    /// The identity matrix.
    SurfacePose() = default;
    static SurfacePose FromMatrix(const glm::mat4& localToWorld);
    static SurfacePose FromPositionRotationScale(const glm::vec3& position, const glm::quat& rotation,
                                                 const glm::vec3& scale);

    /// The exact 32-bit conversion the track test uses.
    glm::vec3 ToWorld(const glm::vec3& local) const {
        if (mUsesMatrix) {
            return glm::vec3(mMatrix * glm::vec4(local, 1.0f));
        }
        return mPosition + mRotation * (mScale * local);
    }

    /// The horizontal part of the conversion, for spatial indexing.
    HorizontalMap Horizontal() const;

private:
    bool mUsesMatrix = true;
    glm::mat4 mMatrix{1.0f};
    glm::vec3 mPosition{0.0f};
    glm::quat mRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 mScale{1.0f};
};

}  // namespace game
