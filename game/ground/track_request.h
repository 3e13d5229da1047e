#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/ground/surface_pose.h"

namespace game {

/// One track: every target vertex whose world position lies horizontally closer than `radius`
/// to `atPoint` takes its base position plus `direction`.
struct TrackRequest {
    glm::vec3 atPoint{0.0f};    ///< world space; only x and z count
    float radius = 0.0f;        ///< world units, already chosen (see TrackRadius)
    glm::vec3 direction{0.0f};  ///< mesh-local offset
};

/// The request a surface publishes for its worker: the six fields are written together by the
/// main thread and copied together by the worker at the start of each pass. Radius 0 (the state
/// before the first request) changes nothing.
struct WorkerTrackRequest {
    glm::vec3 Thrd_AtPoint{0.0f};
    float Thrd_Radius = 0.0f;
    glm::vec3 Thrd_Dir{0.0f};
    glm::vec3 Thrd_RealPos{0.0f};                    ///< surface world position
    glm::vec3 Thrd_RealSca{0.0f};                    ///< surface's own local scale
    glm::quat Thrd_RealRot{0.0f, 0.0f, 0.0f, 0.0f};  ///< surface world rotation (all zero at first)

    TrackRequest Track() const { return TrackRequest{Thrd_AtPoint, Thrd_Radius, Thrd_Dir}; }
    /// The worker's conversion: position + rotation * (scale * v).
    SurfacePose Pose() const {
        return SurfacePose::FromPositionRotationScale(Thrd_RealPos, Thrd_RealRot, Thrd_RealSca);
    }
};

}  // namespace game
