#include "game/ground/track_request.h"

#include <algorithm>

namespace game {
namespace {

// A wheel's new point joins its own stroke when it lies this close to the stroke's end: one frame's
// travel at speed (a 30 frames a second frame at 30 m/s), yet less than wheels stand apart.
constexpr float kJoinReach = 1.2f;
// Only strokes extended within this many publications are joined (a few frames of four wheels):
// a wheel that comes back later starts afresh rather than drawing a line across the gap.
constexpr std::uint64_t kJoinRecent = 3 * kTrackStrokes;

float HorizontalGap(const glm::vec3& a, const glm::vec3& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

}  // namespace

void AddTrackToStrokes(std::array<TrackStroke, kTrackStrokes>& strokes, const TrackRequest& track,
                       std::uint64_t sequence, std::uint64_t applied) {
    for (TrackStroke& stroke : strokes) {
        if (stroke.live && stroke.sequence <= applied) {
            stroke.live = false;
        }
    }
    TrackStroke* joined = nullptr;
    float best = kJoinReach * kJoinReach;
    for (TrackStroke& stroke : strokes) {
        const bool recent = stroke.sequence > 0 && sequence - stroke.sequence <= kJoinRecent;
        if (!recent || stroke.radius != track.radius || stroke.direction != track.direction) {
            continue;
        }
        const float gap = HorizontalGap(stroke.to, track.atPoint);
        if (gap <= best) {
            best = gap;
            joined = &stroke;
        }
    }
    if (joined) {
        // A retired stroke's end is already pressed: the new stretch starts there.
        if (!joined->live) {
            joined->from = joined->to;
        }
    } else {
        joined = &*std::min_element(strokes.begin(), strokes.end(),
                                    [](const TrackStroke& a, const TrackStroke& b) {
                                        // Retired slots first, then the oldest.
                                        return a.live != b.live ? !a.live : a.sequence < b.sequence;
                                    });
        joined->from = track.atPoint;
        joined->radius = track.radius;
        joined->direction = track.direction;
    }
    joined->to = track.atPoint;
    joined->sequence = sequence;
    joined->live = true;
}

}  // namespace game
