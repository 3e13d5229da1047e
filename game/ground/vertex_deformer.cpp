#include "game/ground/vertex_deformer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/log/log.h"
#include "game/ground/vertex_rules.h"

namespace game {

namespace {

// A -0 equals 0 in value but not in its bits, so == cannot find it and the sign bit is read.
bool HasNegativeZero(const glm::vec3& v) {
    for (int k = 0; k < 3; ++k) {
        if (v[k] == 0.0f && std::signbit(v[k])) {
            return true;
        }
    }
    return false;
}

}  // namespace

void VertexDeformer::Initialise(engine::Mesh& display) {
    const std::vector<glm::vec3>& shape = display.Vertices();
    const int count = static_cast<int>(shape.size());
    mBase = shape;
    mBaseIsStart = true;
    mStart = shape;
    mTarget = shape;
    mEaseArmed = false;
    mRepairArmed = false;
    mDisplayVsTarget.Reset(count);
    mBaseVsTarget.Reset(count);
    mDisplayVsBase.Reset(count);
    mTargetVsStart.Reset(count);
    mStartNegativeZero.clear();
    mPassed.assign(count, 0);
    for (int v = 0; v < count; ++v) {
        if (!Settles(shape[v])) {
            mDisplayVsTarget.Insert(v);
            mBaseVsTarget.Insert(v);
            mTargetVsStart.Insert(v);
        }
        if (HasNegativeZero(shape[v])) {
            mStartNegativeZero.push_back(v);
        }
    }

    // The first recomputation replaces whatever normals the mesh came with; the mesh finds once
    // where they differ, so that even that one stays local.
    display.PrepareLocalNormals();

    mGrid = HorizontalGrid{};
    mDisplayPositionsVersion = display.PositionsVersion();
    mCountMismatchLogged = false;
    mInitialised = true;
}

void VertexDeformer::PrepareIndex(const SurfacePose& pose) {
    const HorizontalMap map = pose.Horizontal();
    if (mInitialised && map.Finite()) {
        // Only a search needs the margin, so the value is discarded here.
        double extraMargin = 0.0;
        EnsureIndex(map, extraMargin);
    }
}

void VertexDeformer::EnsureIndex(const HorizontalMap& map, double& extraMargin) {
    if (!mGrid.Fits(map, extraMargin)) {
        mGrid.Build(mTarget, map);
        extraMargin = 0.0;
    }
}

// Called for every vertex a track, the repair or a reset moves: kept inline in those loops.
[[gnu::always_inline]] inline void VertexDeformer::SetTarget(int vertex, const glm::vec3& value) {
    // The grid needs the old position as well, so it is updated before the target is overwritten.
    // mTargetVsStart is left to the callers, since Repair and ResetSurface call this while
    // filtering that very set.
    if (mGrid.Built()) {
        mGrid.Update(vertex, mTarget[vertex], value);
    }
    mTarget[vertex] = value;
    mDisplayVsTarget.Insert(vertex);
    mBaseVsTarget.Insert(vertex);
}

void VertexDeformer::CreateTrack(const VertexDeformSettings& settings, const glm::vec3& atPoint, float radius,
                                 const glm::vec3& verticeDirection, const SurfacePose& pose,
                                 engine::Mesh& display) {
    if (!mInitialised) {
        return;
    }
    ApplyTrack(TrackRequest{atPoint, TrackRadius(settings, radius), verticeDirection}, pose);
    FinishRequest(settings, display);
}

void VertexDeformer::ApplyTrack(const TrackRequest& request, const SurfacePose& pose) {
    const float radius = request.radius;
    const glm::vec3 point = request.atPoint;
    // A distance is never below a radius that is not positive, nor finite from an infinite point.
    if (!mInitialised || !(radius > 0.0f) || !std::isfinite(point.x) || !std::isfinite(point.z)) {
        return;
    }
    // Squared distances clearly inside or outside the radius decide without the square root;
    // only those within a relative 1e-6 of it take the exact test.
    const double inside = static_cast<double>(radius) * (1.0 - 1e-6);
    const double outside = static_cast<double>(radius) * (1.0 + 1e-6);
    // For radius 0.8 the limits are about 0.6399987 and 0.6400013, so a squared distance of 0.64
    // goes to the exact test.
    const double inside2 = inside * inside;
    const double outside2 = outside * outside;
    const glm::vec3* target = mTarget.data();
    int* passed = mPassed.data();
    int passedCount = 0;
    const auto search = [&](auto toWorld) {
        const auto test = [&](int v) {
            const glm::vec3 w = toWorld(target[v]);
            const float dx = point.x - w.x;
            const float dz = point.z - w.z;
            const double squared = dx * dx + dz * dz;
            bool hit = squared < inside2;
            if (!hit && !(squared > outside2)) {
                hit = HorizontalDistance(point, w) < radius;
            }
            // The slot is written every time but kept only on a hit, which avoids a branch. It
            // cannot overrun as long as each vertex is tested at most once.
            passed[passedCount] = v;
            passedCount += hit;
        };
        const HorizontalMap map = pose.Horizontal();
        // A map with infinite or NaN entries cannot be indexed, so every vertex is tested
        // directly.
        if (!map.Finite()) {
            for (int v = 0; v < VertexCount(); ++v) {
                test(v);
            }
            return;
        }
        double extraMargin = 0.0;
        EnsureIndex(map, extraMargin);
        // The reach is widened for rounding, so the grid may offer too many vertices but should
        // not miss one; the test decides.
        const double reach = radius + mGrid.Margin(map, point.x, point.z, radius) + extraMargin;
        mGrid.ForEachCandidate(point.x - map.offsetX, point.z - map.offsetZ, reach, test);
    };
    if (pose.UsesMatrix()) {
        search(pose.MatrixHorizontal());
    } else {
        search([&pose](const glm::vec3& v) { return pose.ToWorldHorizontal(v); });
    }
    // Written only after the whole test, so a vertex that moves into a cell not yet visited is
    // not tested a second time at its new place.
    for (int k = 0; k < passedCount; ++k) {
        const int v = passed[k];
        // The offset is added to the base, not to the current target, so repeated tracks do not
        // pile up: with base height 0 and direction -1, a second track gives -1 again. Only
        // EaseBase moves the base and lets tracks deepen.
        const glm::vec3 value = mBase[v] + request.direction;
        if (!BitEqual(value, mTarget[v])) {
            SetTarget(v, value);
            mTargetVsStart.Insert(v);
        }
    }
}

void VertexDeformer::ApplyStroke(const TrackStroke& stroke, const SurfacePose& pose) {
    if (!(stroke.radius > 0.0f)) {
        return;
    }
    // Disks half a radius apart cover a band almost two radii wide without a gap; a very long
    // stroke (a worker stalled for many frames) is capped in disks and spaced wider instead.
    constexpr int kMostDisks = 64;
    const glm::vec2 span{stroke.to.x - stroke.from.x, stroke.to.z - stroke.from.z};
    const float length = glm::length(span);
    if (!std::isfinite(length)) {
        return;
    }
    const int steps = std::clamp(static_cast<int>(std::ceil(length / (0.5f * stroke.radius))), 1, kMostDisks);
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        ApplyTrack(TrackRequest{glm::mix(stroke.from, stroke.to, t), stroke.radius, stroke.direction}, pose);
    }
}

void VertexDeformer::ApplyWorkerPass(const WorkerTrackRequest& request) {
    const SurfacePose pose = request.Pose();
    ApplyTrack(request.Track(), pose);
    for (const TrackStroke& stroke : request.strokes) {
        if (stroke.live) {
            ApplyStroke(stroke, pose);
        }
    }
}

void VertexDeformer::FinishRequest(const VertexDeformSettings& settings, engine::Mesh& display) {
    if (!mInitialised) {
        return;
    }
    if (DisplayUsable(display)) {
        // With custom speed on, the display keeps its shape here and AfterFrame moves it step by
        // step.
        if (!settings.frw_CustomInteractionSpeed) {
            UploadTarget(display);
        }
        RefreshNormals(display);
        Uploaded(display);
    }
    // Armed even when the display could not be used, because the target may have changed all the
    // same.
    mEaseArmed = true;
    mRepairArmed = true;
}

void VertexDeformer::AfterFrame(const VertexDeformSettings& settings, float deltaTime, engine::Mesh& display,
                                bool keepArmed) {
    if (!mInitialised || mTarget.empty()) {
        return;
    }
    const bool easeWasArmed = mEaseArmed;
    const bool repairWasArmed = mRepairArmed;
    const bool ease = settings.frw_CustomInteractionSpeed && mEaseArmed && DisplayUsable(display);
    const bool repair = settings.frw_RepairSurface && mRepairArmed;
    const float easeStep = ClampUnit(settings.frw_InteractionSpeed * deltaTime);
    const float repairStep = ClampUnit(settings.frw_RepairSpeed * deltaTime);
    if (repair && settings.frw_CustomInteractionSpeed && !settings.frw_ContinuousEffect) {
        // The race's usual case: one walk over the vertices both steps read.
        EaseAndRepair(ease, easeStep, repairStep, display);
        if (ease) {
            Uploaded(display);
        }
    } else {
        if (ease) {
            if (settings.frw_ContinuousEffect) {
                EaseBase(easeStep, display);
            } else {
                EaseDisplay(easeStep, display);
            }
            Uploaded(display);
        }
        if (repair) {
            Repair(settings, repairStep, display);
        }
    }
    if (keepArmed) {
        mEaseArmed = easeWasArmed;
        mRepairArmed = repairWasArmed;
    }
}

// The display does not change here, but SetTarget lists the moved vertices, so a later upload or
// easing step picks them up.
void VertexDeformer::ResetSurface() {
    if (!mInitialised) {
        return;
    }
    // Elsewhere T already equals S in value; only a -0 in S can still differ in its bits.
    mTargetVsStart.Filter([&](int v) {
        if (!BitEqual(mTarget[v], mStart[v])) {
            SetTarget(v, mStart[v]);
        }
        return !TargetSettled(v);
    });
    for (int v : mStartNegativeZero) {
        if (!BitEqual(mTarget[v], mStart[v])) {
            SetTarget(v, mStart[v]);
            mTargetVsStart.Insert(v);
        }
    }
}

void VertexDeformer::EaseBase(float t, engine::Mesh& display) {
    bool allEqual = true;
    const lanes::Lanes step = lanes::Broadcast(ClampUnit(t));
    mBaseVsTarget.Filter([&](int v) {
        const lanes::Lanes base = lanes::Load(mBase[v]);
        const lanes::Lanes target = lanes::Load(mTarget[v]);
        allEqual &= lanes::VerticesEqual(base, target);
        const lanes::Lanes moved = lanes::Interpolate(base, target, step);
        if (!lanes::BitEqual(moved, base)) {
            mBase[v] = lanes::ToVec3(moved);
            mBaseIsStart = false;
            mDisplayVsBase.Insert(v);
        }
        return !(lanes::BitEqual(moved, target) && lanes::Settles(moved));
    });
    UploadBase(display);
    if (allEqual) {
        mEaseArmed = false;
    }
    RefreshNormals(display);
}

void VertexDeformer::EaseDisplay(float t, engine::Mesh& display) {
    bool allEqual = true;
    // Each vertex is read and written once, so reading the display while writing it is reading
    // the shape from before the pass.
    const glm::vec3* shown = display.Vertices().data();
    const lanes::Lanes step = lanes::Broadcast(ClampUnit(t));
    display.WriteVertices([&](auto write) {
        mDisplayVsTarget.Filter([&](int v) {
            const lanes::Lanes current = lanes::Load(shown[v]);
            const lanes::Lanes target = lanes::Load(mTarget[v]);
            allEqual &= lanes::VerticesEqual(current, target);
            const lanes::Lanes moved = lanes::Interpolate(current, target, step);
            if (!lanes::BitEqual(moved, current)) {
                write(v, lanes::ToVec3(moved));
                mDisplayVsBase.Insert(v);
            }
            return !(lanes::BitEqual(moved, target) && lanes::Settles(moved));
        });
    });
    if (allEqual) {
        mEaseArmed = false;
    }
    RefreshNormals(display);
}

void VertexDeformer::Repair(const VertexDeformSettings& settings, float t, engine::Mesh& display) {
    // The test compares base with target, before the target moves toward the set-up shape.
    bool allEqual = true;
    mBaseVsTarget.Filter([&](int v) {
        const lanes::Lanes base = lanes::Load(mBase[v]);
        const lanes::Lanes target = lanes::Load(mTarget[v]);
        allEqual &= lanes::VerticesEqual(base, target);
        return !(lanes::BitEqual(base, target) && lanes::Settles(base));
    });
    const lanes::Lanes step = lanes::Broadcast(ClampUnit(t));
    mTargetVsStart.Filter([&](int v) {
        const lanes::Lanes target = lanes::Load(mTarget[v]);
        const lanes::Lanes start = lanes::Load(mStart[v]);
        const lanes::Lanes moved = lanes::Interpolate(target, start, step);
        if (!lanes::BitEqual(moved, target)) {
            SetTarget(v, lanes::ToVec3(moved));
        }
        // The target is `moved` now in value and bits (or was already).
        return !(lanes::ValueEqual(moved, start) && lanes::Settles(moved));
    });
    if (allEqual) {
        mRepairArmed = false;
    }
    if (!settings.frw_CustomInteractionSpeed && DisplayUsable(display)) {
        UploadTarget(display);
        RefreshNormals(display);
        Uploaded(display);
    }
}

void VertexDeformer::EaseAndRepair(bool ease, float easeStep, float repairStep, engine::Mesh& display) {
    // EaseDisplay (when `ease`) then Repair, vertex by vertex: each step of a vertex reads and
    // writes only that vertex, so doing all of one vertex's steps before the next vertex's gives
    // what the steps give one after the other. A vertex the repair moves joins the other two sets
    // for the next frame only, as it would after this frame's walks.
    constexpr unsigned kDisplay = 1u;  // mDisplayVsTarget
    constexpr unsigned kBase = 2u;     // mBaseVsTarget
    constexpr unsigned kStart = 4u;    // mTargetVsStart
    bool easeAllEqual = true;
    bool repairAllEqual = true;
    const lanes::Lanes easeLanes = lanes::Broadcast(easeStep);
    const lanes::Lanes repairLanes = lanes::Broadcast(repairStep);
    const glm::vec3* shown = display.Vertices().data();
    // Until a continuous easing moves it, the base is the set-up shape: read from the array the
    // repair reads anyway, one array less through the cache.
    const glm::vec3* baseShape = mBaseIsStart ? mStart.data() : mBase.data();
    const auto walk = [&](auto write) {
        IndexSet::WalkTogether(
            std::array<IndexSet*, 3>{&mDisplayVsTarget, &mBaseVsTarget, &mTargetVsStart},
            [&](int v, unsigned in) {
                unsigned out = in;
                const lanes::Lanes target = lanes::Load(mTarget[v]);
                if (ease && (in & kDisplay)) {
                    const lanes::Lanes current = lanes::Load(shown[v]);
                    easeAllEqual = easeAllEqual && lanes::VerticesEqual(current, target);
                    const lanes::Lanes moved = lanes::Interpolate(current, target, easeLanes);
                    if (!lanes::BitEqual(moved, current)) {
                        write(v, lanes::ToVec3(moved));
                        mDisplayVsBase.Insert(v);
                    }
                    if (lanes::BitEqual(moved, target) && lanes::Settles(moved)) {
                        out &= ~kDisplay;
                    }
                }
                if (in & kBase) {
                    const lanes::Lanes base = lanes::Load(baseShape[v]);
                    // Once one vertex differs the step stays armed: the others need not be measured.
                    repairAllEqual = repairAllEqual && lanes::VerticesEqual(base, target);
                    if (lanes::BitEqual(base, target) && lanes::Settles(base)) {
                        out &= ~kBase;
                    }
                }
                if (in & kStart) {
                    const lanes::Lanes start = lanes::Load(mStart[v]);
                    const lanes::Lanes moved = lanes::Interpolate(target, start, repairLanes);
                    if (!lanes::BitEqual(moved, target)) {
                        const glm::vec3 value = lanes::ToVec3(moved);
                        if (mGrid.Built()) {
                            mGrid.Update(v, mTarget[v], value);
                        }
                        mTarget[v] = value;
                        out |= kDisplay | kBase;
                    }
                    if (lanes::ValueEqual(moved, start) && lanes::Settles(moved)) {
                        out &= ~kStart;
                    }
                }
                return out;
            });
    };
    if (ease) {
        display.WriteVertices(walk);
    } else {
        walk([](int, const glm::vec3&) {});
    }
    if (ease) {
        if (easeAllEqual) {
            mEaseArmed = false;
        }
        RefreshNormals(display);
    }
    if (repairAllEqual) {
        mRepairArmed = false;
    }
}

void VertexDeformer::UploadTarget(engine::Mesh& display) {
    const glm::vec3* shown = display.Vertices().data();
    display.WriteVertices([&](auto write) {
        mDisplayVsTarget.Filter([&](int v) {
            const lanes::Lanes target = lanes::Load(mTarget[v]);
            if (!lanes::BitEqual(lanes::Load(shown[v]), target)) {
                write(v, mTarget[v]);
                mDisplayVsBase.Insert(v);
            }
            return !lanes::Settles(target);
        });
    });
}

void VertexDeformer::UploadBase(engine::Mesh& display) {
    const glm::vec3* shown = display.Vertices().data();
    display.WriteVertices([&](auto write) {
        mDisplayVsBase.Filter([&](int v) {
            if (!BitEqual(shown[v], mBase[v])) {
                write(v, mBase[v]);
                mDisplayVsTarget.Insert(v);
            }
            // After the write the display equals the base bit for bit, which is all this set
            // promises, so it ends up empty.
            return false;
        });
    });
}

void VertexDeformer::RefreshNormals(engine::Mesh& display) {
    // Normals are the display's alone (no collider or race rule reads them): they are brought up
    // to date by whoever reads them next, the renderer's upload at most once a frame.
    display.DeferNormals();
}

// The comparison is by value, so 0 counts as equal to -0; ResetSurface therefore walks
// mStartNegativeZero separately.
bool VertexDeformer::TargetSettled(int vertex) const {
    return mTarget[vertex] == mStart[vertex] && Settles(mTarget[vertex]);
}

bool VertexDeformer::DisplayUsable(engine::Mesh& display) {
    if (display.VertexCount() != VertexCount()) {
        if (!mCountMismatchLogged) {
            engine::Log::Error("Vertex deformation: the displayed mesh has " +
                               std::to_string(display.VertexCount()) + " vertices, the surface's shapes " +
                               std::to_string(VertexCount()) + "; the mesh is left as it is.");
            mCountMismatchLogged = true;
        }
        return false;
    }
    if (display.PositionsVersion() != mDisplayPositionsVersion) {
        Resynchronise(display);
    }
    return true;
}

void VertexDeformer::Resynchronise(const engine::Mesh& display) {
    const std::vector<glm::vec3>& shown = display.Vertices();
    for (int v = 0; v < VertexCount(); ++v) {
        if (!(BitEqual(shown[v], mTarget[v]) && Settles(shown[v]))) {
            mDisplayVsTarget.Insert(v);
        }
        if (!BitEqual(shown[v], mBase[v])) {
            mDisplayVsBase.Insert(v);
        }
    }
    mDisplayPositionsVersion = display.PositionsVersion();
}

void VertexDeformer::Uploaded(engine::Mesh& display) {
    mDisplayPositionsVersion = display.PositionsVersion();
}

}  // namespace game
