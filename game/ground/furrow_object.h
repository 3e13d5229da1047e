#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/ref.h"
#include "engine/graphics/canvas_repair.h"
#include "engine/scene/component.h"

namespace engine {
class Material;
class Mesh;
class MeshCollider;
class MeshFilter;
class RenderTexture;
class Texture;
class Texture2D;
}  // namespace engine

namespace game {

class VertexDeformer;
struct VertexDeformSettings;
struct WorkerTrackRequest;

/// Side of a texture-mode canvas. Stored as a plain 32-bit value, so a scene may hold a value
/// outside the named ones; such a value gives a 1024-pixel canvas.
enum class _frw_CanvasQuality : std::int32_t {
    x128 = 0,
    x256 = 1,
    x512 = 2,
    x1024 = 3,
    x2048 = 4,
    x4096 = 5,
    x8192 = 6,
};

/// Makes one ground object deformable, in one of two modes chosen by `frw_UseShaderType`:
///  - vertex mode (off): the surface owns an editable copy of its mesh; contacts and track
///    requests press vertices (optionally on a worker thread of its own), the display eases and
///    repairs after every frame;
///  - texture mode (on, the default): the surface owns a float canvas bound as "_DispTex" on its
///    renderer's own material instance; track graphics are stamped into it in pixel space, and it
///    can repair, clear and export itself.
/// Needs a renderer with a material on its object; set-up runs at wake-up. Settings are the public
/// fields below (copied when the object is copied); everything else is the surface's own state and
/// is built again by a copy's own wake-up. Main thread only, except for the worker it starts.
class Furrow_Object : public engine::Behaviour {
public:
    // ---- Settings, in scene order ----

    /// Mode: true = texture mode, false = vertex mode. Read by track emitters and stampers.
    bool frw_UseShaderType = true;
    /// Starting picture of the canvas: copied in at wake-up, drawn again by clearing.
    std::shared_ptr<engine::Texture> frw_Canvas;
    /// Texture mode: periodic canvas repair.
    bool frw_SurfaceRepairShader = false;
    /// Kept as a setting; nothing reads it.
    float frw_SurfaceRepairShaderSpeed = 0.001f;
    /// Texture mode: seconds between two repair draws; at or below 0.04 the repair draws every frame.
    float frw_SurfaceRepairShaderInterval = 0.1f;
    /// Picture the canvas repair draws over the whole canvas; none = no repair.
    std::shared_ptr<engine::Texture2D> frw_CanvasRepairCopy;
    /// Material the repair picture is drawn through (all its passes); none = plain draw.
    std::shared_ptr<engine::Material> frw_RepairBrushType;
    /// Side of the canvas (see _frw_CanvasQuality).
    _frw_CanvasQuality frw_CanvasQuality = _frw_CanvasQuality::x1024;
    /// Vertex mode: physics contacts make tracks; off = contacts are ignored.
    bool frw_RigidbodiesAllowed = true;
    /// Vertex mode: deformation runs on a worker thread started when the component starts.
    bool frw_MultithreadingSupported = false;
    /// Vertex mode: the displayed mesh eases toward the target shape instead of jumping to it.
    bool frw_CustomInteractionSpeed = false;
    /// With custom interaction speed: tracks accumulate from the shape currently displayed.
    bool frw_ContinuousEffect = false;
    /// Easing rate of the displayed mesh, per second.
    float frw_InteractionSpeed = 1.5f;
    /// Offset (mesh-local) given to every vertex a contact track reaches; emitters pass it too.
    glm::vec3 frw_Direction{0.0f, -1.0f, 0.0f};
    /// Horizontal track radius, world units. Contacts overwrite it when fitting to input radius.
    float frwRadius = 0.8f;
    /// On: a request's own radius is used and contacts derive it from the touching body's scale.
    bool frw_FitToInputRadius = false;
    /// Contacts of a body slower than this (world units per second) make no track; 0 = no test.
    float frw_MinimumForceDetection = 0.0f;
    /// Vertex mode: the target shape relaxes back toward the set-up shape.
    bool frw_RepairSurface = false;
    /// Rate of that relaxation, per second.
    float frw_RepairSpeed = 0.5f;
    /// Kept as a setting; contact handling applies no filter by it.
    bool frw_CollideWithSpecificObjects = false;
    /// Kept as a setting; contact handling applies no filter by it.
    std::string frw_CollisionTag;
    /// Build the collision mesh at wake-up.
    bool frw_Collider_GenerateMeshCollider = true;
    /// The mesh collider is convex.
    bool frw_Collider_Convex = false;
    /// Shift (mesh-local) added to every vertex of the collision mesh.
    glm::vec3 frw_Collider_ColliderOffset{0.0f};

    Furrow_Object();
    /// Copies the settings only; the copy builds its own canvas, mesh copy and worker when it wakes.
    Furrow_Object(const Furrow_Object& other);
    Furrow_Object& operator=(const Furrow_Object&) = delete;
    /// Stops and joins a worker still running.
    ~Furrow_Object() override;

    // ---- Operations ----

    /// Vertex mode set-up, run by wake-up: makes the editable mesh copy from the mesh collider's
    /// mesh (adding a collider from the render mesh when there is none) and fills the three vertex
    /// arrays. A second call changes nothing.
    void PRIVATE_SCRIPTS_CreateNewReference();
    /// Builds the collision mesh from the object's current mesh (a skinned renderer's current pose,
    /// else the mesh holder's mesh) shifted by frw_Collider_ColliderOffset, adding a mesh collider
    /// when there is none. Deformation never updates it: call this again to follow the tracks.
    void PUBLIC_UpdateMeshCollider();

    /// Vertex mode: every vertex within the horizontal radius of AtPoint (world; heights ignored)
    /// takes its base position plus VerticeDirection (mesh-local). Radius is used only with
    /// frw_FitToInputRadius on, else frwRadius. With the worker on this only publishes the request.
    /// Ignored in texture mode and before set-up completed.
    void PUBLIC_SCRIPTtype_CreateTrack(const glm::vec3& AtPoint, float Radius,
                                       const glm::vec3& VerticeDirection);
    /// Vertex mode: the target shape goes back to the set-up shape. Nothing is uploaded here: the
    /// display follows at the next request, repair pass or easing pass.
    void PUBLIC_SCRIPTtype_ResetSurface();

    /// Texture mode: stamps TrackGraphic over a square of Size canvas pixels centred on the canvas
    /// point of TextureCoords (v upward), through TrackBrush (its "_Rotation" set to Y_Rotation)
    /// or plainly without one. Drawn before the call returns; parts outside the canvas are clipped.
    /// Without a canvas (vertex mode included) the error is logged and the component disables.
    void PUBLIC_SHADERtype_CreateTrack(const glm::vec2& TextureCoords, float Size,
                                       const std::shared_ptr<engine::Texture>& TrackGraphic,
                                       const std::shared_ptr<engine::Material>& TrackBrush, float Y_Rotation);
    /// Writes the canvas as an 8-bit RGBA PNG file (values clamped to 0..1). An empty path writes
    /// nothing; a failed write logs "Furrow_Object error while writing canvas data" and returns.
    void PUBLIC_SHADERtype_SaveSurfaceCanvas(const std::string& FilePath);
    /// The same, telling whether a file was written (false for an empty path, no canvas, or a
    /// failed encode or write).
    bool SaveSurfaceCanvas(const std::string& FilePath);
    /// Draws the starting picture over the whole canvas; nothing without canvas or picture.
    void PUBLIC_SHADERtype_ClearCanvasContent();

    /// Canvas side in pixels for a stored quality value: 128 to 8192, 1024 for any other value.
    static int CanvasSide(_frw_CanvasQuality quality);
    /// How canvases keep their texels at a quality level of `levels`: bytes at the lowest (its GPU
    /// copy is 8-bit, so floats would show nothing more, at four times the memory), floats above.
    static engine::CanvasFormat CanvasFormatFor(int level, int levels);

    // ---- Engine handlers ----
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // ---- State, read-only ----

    /// The canvas (texture mode, after set-up), or null.
    const std::shared_ptr<engine::RenderTexture>& frw_RenderTex() const { return mRenderTex; }
    /// The renderer's own material instance holding the canvas as "_DispTex" (texture mode), or null.
    const std::shared_ptr<engine::Material>& frw_TrackMaterial() const { return mTrackMaterial; }
    /// Whether the worker thread was started and has not been stopped yet.
    bool Multithread() const;
    /// Base, target and set-up shapes (vertex mode, mesh-local); empty before set-up. Copies, taken
    /// under the worker's lock.
    std::vector<glm::vec3> originalVertices() const;
    std::vector<glm::vec3> storedVertices() const;
    std::vector<glm::vec3> startingVertices() const;
    /// The holder showing the surface's own mesh copy (vertex mode), or null.
    engine::MeshFilter* meshF() const;
    /// The surface's own mesh copy (vertex mode), or null.
    const std::shared_ptr<engine::Mesh>& DisplayMesh() const { return mDisplayMesh; }
    /// The collision mesh built by the last PUBLIC_UpdateMeshCollider, or null.
    const std::shared_ptr<engine::Mesh>& CollisionMesh() const { return mCollisionMesh; }
    /// The vertex-mode mesh copy has been made (it is made once).
    bool CreatedNewRef() const { return mCreatedNewRef; }
    /// The after-frame easing, and the vertex repair, still have work to do.
    bool checkForUpdate_InterSpeed() const;
    bool checkForUpdate_Repair() const;
    /// Seconds since the last timed canvas repair draw.
    double timerToRepairSurface() const { return mTimerToRepairSurface; }
    /// The request last published for the worker (all zero before the first one).
    glm::vec3 Thrd_AtPoint() const;
    float Thrd_Radius() const;
    glm::vec3 Thrd_Dir() const;
    glm::vec3 Thrd_RealPos() const;
    glm::vec3 Thrd_RealSca() const;
    glm::quat Thrd_RealRot() const;
    /// The six request fields above, taken together.
    WorkerTrackRequest PublishedRequest() const;

    /// Test and tooling hook: called by the worker at the start of each pass with the request copy
    /// that pass uses. Set before the component starts; runs on the worker thread.
    void SetWorkerPassHook(std::function<void(const WorkerTrackRequest&)> hook);
    /// Passes the worker has completed.
    std::uint64_t WorkerPasses() const { return mWorkerPasses.load(); }

private:
    void SetUpTextureMode(std::shared_ptr<engine::Material> material);
    VertexDeformSettings DeformSettings() const;
    bool VertexModeReady() const;
    void HandleContact(const engine::Collision& collision);
    void CanvasRepairStep();
    /// One repair draw; `spread`: done over the next frames (see CanvasRepair::Start).
    void RepairDraw(bool spread);
    void StartWorker();
    void StopWorker();
    void ThreadWork_ModifyMesh();
    bool WorkerBehindRequest() const;
    engine::MeshCollider* MeshColliderOrAdd();

    // State (see the field list of the surface); the vertex shapes live in the deformer.
    std::shared_ptr<engine::RenderTexture> mRenderTex;
    std::shared_ptr<engine::Material> mTrackMaterial;
    engine::CanvasRepair mCanvasRepair;
    std::thread mMultithread;
    std::unique_ptr<VertexDeformer> mDeformer;
    engine::Ref<engine::MeshFilter> mMeshF;
    std::shared_ptr<engine::Mesh> mDisplayMesh;
    std::shared_ptr<engine::Mesh> mCollisionMesh;
    bool mCreatedNewRef = false;
    bool mSetUpDone = false;
    double mTimerToRepairSurface = 0.0;

    // Worker hand-over: the request is published and taken whole under mRequestMutex; the deformer
    // (all three shapes and the display upload) is used under mDeformerMutex, held by the worker for
    // a pass and by the main thread for each of its steps.
    std::unique_ptr<WorkerTrackRequest> mRequest;
    mutable std::mutex mRequestMutex;
    mutable std::mutex mDeformerMutex;
    std::mutex mStopMutex;
    std::condition_variable mStopSignal;
    std::atomic<bool> mStopRequested{false};
    std::atomic<bool> mWorkerRunning{false};
    std::atomic<std::uint64_t> mWorkerPasses{0};
    // Requests published so far, and the count the worker's last completed pass had seen.
    std::uint64_t mPublishedRequest = 0;
    std::atomic<std::uint64_t> mAppliedRequest{0};
    std::function<void(const WorkerTrackRequest&)> mWorkerPassHook;
};

}  // namespace game
