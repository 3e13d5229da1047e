#pragma once

#include <array>
#include <cstdint>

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

/// One source's path since a worker pass last took it: every vertex horizontally closer than
/// `radius` to the segment from `from` to `to` takes its base plus `direction`. Several wheels
/// publish into one surface each frame, and the worker takes only what the request holds when its
/// pass starts; strokes let one request carry every wheel's latest stretch, joined end to end, so
/// each wheel leaves one continuous rut however the frames and passes fall.
struct TrackStroke {
    glm::vec3 from{0.0f};  ///< world space; only x and z count
    glm::vec3 to{0.0f};
    float radius = 0.0f;
    glm::vec3 direction{0.0f};  ///< mesh-local offset
    /// The publication that last extended it.
    std::uint64_t sequence = 0;
    /// Not yet taken whole by a finished pass: the worker presses it.
    bool live = false;
};

/// How many sources' strokes one request carries (four wheels, with room for a trailer or contacts).
inline constexpr int kTrackStrokes = 8;

/// Adds a published track (publication number `sequence`) to the strokes: it extends the recent
/// stroke whose end lies nearest, within reach of one frame's travel, or starts a new one in the
/// oldest slot. Strokes every pass up to `applied` has taken are retired first (kept only as ends
/// to join), so the worker presses each stretch until one pass has, and no more.
void AddTrackToStrokes(std::array<TrackStroke, kTrackStrokes>& strokes, const TrackRequest& track,
                       std::uint64_t sequence, std::uint64_t applied);

/// The request a surface publishes for its worker: the six fields are written together by the
/// main thread and copied together by the worker at the start of each pass. Radius 0 (the state
/// before the first request) changes nothing. The strokes travel with them.
struct WorkerTrackRequest {
    glm::vec3 Thrd_AtPoint{0.0f};
    float Thrd_Radius = 0.0f;
    glm::vec3 Thrd_Dir{0.0f};
    glm::vec3 Thrd_RealPos{0.0f};                    ///< surface world position
    glm::vec3 Thrd_RealSca{0.0f};                    ///< surface's own local scale
    glm::quat Thrd_RealRot{0.0f, 0.0f, 0.0f, 0.0f};  ///< surface world rotation (all zero at first)
    std::array<TrackStroke, kTrackStrokes> strokes{};

    TrackRequest Track() const { return TrackRequest{Thrd_AtPoint, Thrd_Radius, Thrd_Dir}; }
    /// The worker's conversion: position + rotation * (scale * v).
    SurfacePose Pose() const {
        return SurfacePose::FromPositionRotationScale(Thrd_RealPos, Thrd_RealRot, Thrd_RealSca);
    }
};

}  // namespace game
