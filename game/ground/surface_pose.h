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
    /// The 32-bit conversion of x and z multiplies the local height only by exact zeros (a
    /// surface not tilted): heights then neither move keys nor enter the rounding.
    bool heightFree = false;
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

    /// ToWorld with its height set to 0: x and z have exactly the bits ToWorld gives them (the
    /// matrix rows are evaluated in the same order), at less than half the work.
    glm::vec3 ToWorldHorizontal(const glm::vec3& local) const {
        if (mUsesMatrix) {
            return MatrixHorizontal()(local);
        }
        const glm::vec3 w = ToWorld(local);
        return glm::vec3(w.x, 0.0f, w.z);
    }

    /// Whether the conversion is a matrix (else position, rotation and scale).
    bool UsesMatrix() const { return mUsesMatrix; }

    /// The matrix's x and z rows as a value, for tight loops: calling it gives ToWorldHorizontal.
    struct MatrixRows {
        float x0, x1, x2, x3, z0, z1, z2, z3;
        glm::vec3 operator()(const glm::vec3& v) const {
            return glm::vec3((x0 * v.x + x1 * v.y) + (x2 * v.z + x3 * 1.0f), 0.0f,
                             (z0 * v.x + z1 * v.y) + (z2 * v.z + z3 * 1.0f));
        }
    };
    MatrixRows MatrixHorizontal() const {
        const glm::mat4& m = mMatrix;
        return MatrixRows{m[0][0], m[1][0], m[2][0], m[3][0], m[0][2], m[1][2], m[2][2], m[3][2]};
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
