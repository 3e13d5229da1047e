#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/graphics/mesh.h"
#include "game/ground/horizontal_grid.h"
#include "game/ground/index_set.h"
#include "game/ground/surface_pose.h"
#include "game/ground/track_request.h"
#include "game/ground/vertex_deform_settings.h"

namespace game {

/// The vertex state of a vertex-mode deformable surface and the steps that change it: track
/// requests, the after-frame easing and repair, and reset. It keeps the base shape
/// (`originalVertices`), the target shape (`storedVertices`), the set-up shape
/// (`startingVertices`) and the two step flags; the displayed shape is the positions of the
/// surface's own mesh copy, passed in by the owner.
///
/// Results equal, bit for bit, the plain loops that test and walk every vertex, upload the whole
/// mesh and recompute every normal; but a request costs what its ground holds (found through a
/// grid over the target's horizontal world positions), uploads only vertices that changed, and
/// easing and repair walk only vertices that may still change. The display's normals are left due
/// (Mesh::DeferNormals): its reader brings them up to date, locally, when it reads them.
///
/// Not thread-safe. A surface with a worker guards its deformer with one lock: the worker holds
/// it for a pass (ApplyWorkerPass on its copy of the published request, which costs only the
/// request's ground), the main thread for each of its calls. The worker never touches the mesh.
/// The display mesh must be the same one at every call and change only through this object; a
/// change made elsewhere is noticed (its positions version) and costs one full resynchronisation.
class VertexDeformer {
public:
    /// Set-up: the three shapes become copies of the display's positions. Also prepares the
    /// display for local normal updates. Calling it again starts over.
    void Initialise(engine::Mesh& display);
    /// False until Initialise; every other call is then ignored.
    bool Initialised() const { return mInitialised; }
    int VertexCount() const { return static_cast<int>(mTarget.size()); }

    /// Builds the spatial index for the surface's current pose ahead of the first request
    /// (optional; otherwise the first request, or one after the surface turned or was scaled,
    /// builds it).
    void PrepareIndex(const SurfacePose& pose);

    /// A whole request made on the main thread with the worker off: chooses the radius
    /// (TrackRadius), applies the track under the surface's full local-to-world pose, then
    /// FinishRequest.
    void CreateTrack(const VertexDeformSettings& settings, const glm::vec3& atPoint, float radius,
                     const glm::vec3& verticeDirection, const SurfacePose& pose, engine::Mesh& display);
    /// The vertex test and writes of one track: every target vertex whose position under `pose`
    /// lies horizontally strictly closer than request.radius takes base + request.direction. Heights
    /// are ignored. No upload. This is also the worker's pass.
    void ApplyTrack(const TrackRequest& request, const SurfacePose& pose);
    /// A stroke: the track swept along its segment (disks close enough to leave no gaps).
    void ApplyStroke(const TrackStroke& stroke, const SurfacePose& pose);
    /// One worker pass over its copy of the published request: its track, then its live strokes.
    void ApplyWorkerPass(const WorkerTrackRequest& request);
    /// The end of every request (worker on or off): uploads the target as the display unless
    /// custom interaction speed is on, leaves the normals due, arms easing and repair.
    void FinishRequest(const VertexDeformSettings& settings, engine::Mesh& display);

    /// The after-frame step: easing (custom interaction speed on and armed), then repair (repair
    /// on and armed). deltaTime is the frame's scaled elapsed time. With keepArmed both steps run
    /// as usual but neither disarms: the owner passes it while a worker has not yet applied the
    /// latest request, which the steps' equality tests could not see.
    void AfterFrame(const VertexDeformSettings& settings, float deltaTime, engine::Mesh& display,
                    bool keepArmed = false);

    /// Target := set-up shape. No upload, no normals, flags and base untouched.
    void ResetSurface();

    const std::vector<glm::vec3>& originalVertices() const { return mBase; }
    const std::vector<glm::vec3>& storedVertices() const { return mTarget; }
    const std::vector<glm::vec3>& startingVertices() const { return mStart; }
    bool checkForUpdate_InterSpeed() const { return mEaseArmed; }
    bool checkForUpdate_Repair() const { return mRepairArmed; }

private:
    bool DisplayUsable(engine::Mesh& display);
    void Resynchronise(const engine::Mesh& display);
    void SetTarget(int vertex, const glm::vec3& value);
    bool TargetSettled(int vertex) const;
    void EnsureIndex(const HorizontalMap& map, double& extraMargin);
    void UploadTarget(engine::Mesh& display);
    void UploadBase(engine::Mesh& display);
    void EaseDisplay(float t, engine::Mesh& display);
    void EaseBase(float t, engine::Mesh& display);
    void Repair(const VertexDeformSettings& settings, float t, engine::Mesh& display);
    // EaseDisplay (if `ease`) and Repair in one walk; custom interaction speed on, not continuous.
    void EaseAndRepair(bool ease, float easeStep, float repairStep, engine::Mesh& display);
    void RefreshNormals(engine::Mesh& display);
    void Uploaded(engine::Mesh& display);

    bool mInitialised = false;
    std::vector<glm::vec3> mBase;    // B, originalVertices
    std::vector<glm::vec3> mTarget;  // T, storedVertices
    std::vector<glm::vec3> mStart;   // S, startingVertices
    bool mEaseArmed = false;
    bool mRepairArmed = false;
    bool mBaseIsStart = false;  // B == S bitwise: no continuous easing has moved the base

    // Vertices outside a set satisfy its relation exactly, so the steps that depend on it leave
    // them alone and their tests pass there:
    IndexSet mDisplayVsTarget;            // else D == T bitwise and D settles
    IndexSet mBaseVsTarget;               // else B == T bitwise and B settles
    IndexSet mDisplayVsBase;              // else D == B bitwise
    IndexSet mTargetVsStart;              // else T == S in value and T settles
    std::vector<int> mStartNegativeZero;  // S has a -0 component: reset may change bits of T there

    HorizontalGrid mGrid;
    std::uint64_t mDisplayPositionsVersion = 0;
    bool mCountMismatchLogged = false;

    std::vector<int> mPassed;  // vertices a track reaches; one slot per vertex, filled from the front
};

}  // namespace game
