// Vertex mode of the deformable surface: contacts, track requests, the after-frame easing and
// repair, reset, and the worker thread.

#include <chrono>

#include "engine/graphics/mesh.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "game/ground/furrow_object.h"
#include "game/ground/surface_pose.h"
#include "game/ground/track_request.h"
#include "game/ground/vertex_contact.h"
#include "game/ground/vertex_deform_settings.h"
#include "game/ground/vertex_deformer.h"

namespace game {
namespace {

/// The worker's pause between two passes.
constexpr std::chrono::milliseconds kWorkerPause{1};

}  // namespace

// Takes the values afresh at each call, so an inspector or script change to a field counts from
// the next step. The result is a copy: a callee that alters it changes nothing here unless the
// caller writes the value back, as contact handling does for the radius.
VertexDeformSettings Furrow_Object::DeformSettings() const {
    VertexDeformSettings s;
    s.frw_RigidbodiesAllowed = frw_RigidbodiesAllowed;
    s.frw_MinimumForceDetection = frw_MinimumForceDetection;
    s.frw_FitToInputRadius = frw_FitToInputRadius;
    s.frwRadius = frwRadius;
    s.frw_Direction = frw_Direction;
    s.frw_MultithreadingSupported = frw_MultithreadingSupported;
    s.frw_CustomInteractionSpeed = frw_CustomInteractionSpeed;
    s.frw_ContinuousEffect = frw_ContinuousEffect;
    s.frw_InteractionSpeed = frw_InteractionSpeed;
    s.frw_RepairSurface = frw_RepairSurface;
    s.frw_RepairSpeed = frw_RepairSpeed;
    return s;
}

// Gate for the steps that press, reset or ease the surface. The mode field is public and can
// change at run time, so it is tested on each call, and the mesh test is what lets those steps
// dereference mDisplayMesh.
bool Furrow_Object::VertexModeReady() const {
    return !frw_UseShaderType && mSetUpDone && mCreatedNewRef && mDisplayMesh;
}

void Furrow_Object::OnCollisionEnter(const engine::Collision& collision) {
    HandleContact(collision);
}

void Furrow_Object::OnCollisionStay(const engine::Collision& collision) {
    HandleContact(collision);
}

void Furrow_Object::HandleContact(const engine::Collision& collision) {
    if (!VertexModeReady()) {
        return;
    }
    // The touching object is the other body's object when there is a body, else the collider's.
    TouchingBody body;
    engine::Transform* touching = collision.GetTransform();
    if (engine::Rigidbody* rigidbody = collision.rigidbody.Get()) {
        body.hasRigidbody = true;
        body.velocity = rigidbody->Velocity();
        touching = rigidbody->GetTransform();
    }
    if (touching != nullptr) {
        body.localScale = touching->LocalScale();
    }
    VertexDeformSettings settings = DeformSettings();
    const bool accepted = AcceptContact(settings, body, collision.contacts.size());
    // Written back before the verdict is looked at, so a refused contact also leaves its radius in
    // the public field, and DeformSettings in the calls below picks up the same value.
    frwRadius = settings.frwRadius;
    if (!accepted) {
        return;
    }
    // Each contact point becomes a request of its own: a collision with 4 points raises the
    // published count by 4 when the worker is used.
    for (const engine::ContactPoint& contact : collision.contacts) {
        PUBLIC_SCRIPTtype_CreateTrack(contact.point, frwRadius, frw_Direction);
    }
}

void Furrow_Object::PUBLIC_SCRIPTtype_CreateTrack(const glm::vec3& AtPoint, float Radius,
                                                  const glm::vec3& VerticeDirection) {
    if (!VertexModeReady()) {
        return;
    }
    const VertexDeformSettings settings = DeformSettings();
    engine::Transform* transform = GetTransform();
    if (frw_MultithreadingSupported) {
        {
            // The count rises under the same lock as the fields, so the worker can't copy a new
            // request with an old number. The pose is read here, on the main thread, and the
            // worker uses only this copy of it.
            std::lock_guard lock(mRequestMutex);
            mRequest->Thrd_Radius = TrackRadius(settings, Radius);
            mRequest->Thrd_AtPoint = AtPoint;
            mRequest->Thrd_Dir = VerticeDirection;
            mRequest->Thrd_RealPos = transform->Position();
            mRequest->Thrd_RealRot = transform->Rotation();
            mRequest->Thrd_RealSca = transform->LocalScale();
            ++mPublishedRequest;
            // A later track overwrites the single fields above, so the stroke list is what carries
            // several tracks to one pass. With 5 published and 3 applied, tracks 4 and 5 have not
            // been through a completed pass yet.
            AddTrackToStrokes(mRequest->strokes, mRequest->Track(), mPublishedRequest,
                              mAppliedRequest.load());
        }
        // The request lock is already released here. No code path holds both locks at once, so
        // their order can't deadlock, though this call may wait for a running pass to end.
        std::lock_guard lock(mDeformerMutex);
        mDeformer->FinishRequest(settings, *mDisplayMesh);
        return;
    }
    const SurfacePose pose = SurfacePose::FromMatrix(transform->LocalToWorldMatrix());
    std::lock_guard lock(mDeformerMutex);
    mDeformer->CreateTrack(settings, AtPoint, Radius, VerticeDirection, pose, *mDisplayMesh);
}

void Furrow_Object::PUBLIC_SCRIPTtype_ResetSurface() {
    if (!VertexModeReady()) {
        return;
    }
    std::lock_guard lock(mDeformerMutex);
    mDeformer->ResetSurface();
}

void Furrow_Object::LateUpdate() {
    if (!VertexModeReady()) {
        return;
    }
    // Until the worker has applied the latest request, the easing and repair tests would find its
    // track not pressed yet and disarm for good, leaving the track unshown: the steps run, but
    // stay armed until a pass has taken the request.
    const bool workerBehind = mWorkerRunning.load() && WorkerBehindRequest();
    std::lock_guard lock(mDeformerMutex);
    mDeformer->AfterFrame(DeformSettings(), engine::Time::DeltaTime(), *mDisplayMesh, workerBehind);
}

void Furrow_Object::StartWorker() {
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (mMultithread.joinable()) {
        return;
    }
    engine::Transform* transform = GetTransform();
    {
        // The worker starts its passes without waiting for a track, so the request needs the
        // object's real pose before the first one.
        std::lock_guard lock(mRequestMutex);
        mRequest->Thrd_RealPos = transform->Position();
        mRequest->Thrd_RealRot = transform->Rotation();
        mRequest->Thrd_RealSca = transform->LocalScale();
    }
    // Both flags are set before the thread exists: a stop flag left from an earlier run would end
    // the loop before its first pass.
    mStopRequested = false;
    mWorkerRunning = true;
    mMultithread = std::thread([this] { ThreadWork_ModifyMesh(); });
}

void Furrow_Object::StopWorker() {
    if (!mMultithread.joinable()) {
        return;
    }
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the worker's
        // test and its wait.
        std::lock_guard lock(mStopMutex);
        mStopRequested = true;
    }
    mStopSignal.notify_all();
    // Waits for the current pass to finish, so the caller must hold neither the request nor the
    // deformer lock, which that pass may still need.
    mMultithread.join();
    mWorkerRunning = false;
}

// Runs a pass about every millisecond, repeating the last request when no new one came. Each lock
// is held only for its own step, so the main thread can publish while a pass is deforming.
void Furrow_Object::ThreadWork_ModifyMesh() {
    while (!mStopRequested.load()) {
        WorkerTrackRequest request;
        std::uint64_t sequence = 0;
        {
            std::lock_guard lock(mRequestMutex);
            request = *mRequest;
            sequence = mPublishedRequest;
        }
        // Called with no lock held, so a hook may read the request or the shapes without deadlock.
        if (mWorkerPassHook) {
            mWorkerPassHook(request);
        }
        {
            std::lock_guard lock(mDeformerMutex);
            mDeformer->ApplyWorkerPass(request);
        }
        // Stored only after the shapes have changed, and with the number copied alongside the
        // request. If request 7 arrives during a pass that took 6, this stores 6 and the surface
        // still counts as behind.
        mAppliedRequest.store(sequence);
        mWorkerPasses.fetch_add(1);
        std::unique_lock lock(mStopMutex);
        mStopSignal.wait_for(lock, kWorkerPause, [this] { return mStopRequested.load(); });
    }
}

void Furrow_Object::SetWorkerPassHook(std::function<void(const WorkerTrackRequest&)> hook) {
    // The worker reads the hook without a lock, so a change is ignored while the thread exists.
    if (mMultithread.joinable()) {
        return;
    }
    mWorkerPassHook = std::move(hook);
}

bool Furrow_Object::Multithread() const {
    return mWorkerRunning.load();
}

std::vector<glm::vec3> Furrow_Object::originalVertices() const {
    // The returned vector is built before the guard releases the lock, so a pass can't change it
    // halfway.
    std::lock_guard lock(mDeformerMutex);
    return mDeformer->originalVertices();
}

std::vector<glm::vec3> Furrow_Object::storedVertices() const {
    std::lock_guard lock(mDeformerMutex);
    return mDeformer->storedVertices();
}

std::vector<glm::vec3> Furrow_Object::startingVertices() const {
    std::lock_guard lock(mDeformerMutex);
    return mDeformer->startingVertices();
}

bool Furrow_Object::checkForUpdate_InterSpeed() const {
    std::lock_guard lock(mDeformerMutex);
    return mDeformer->checkForUpdate_InterSpeed();
}

bool Furrow_Object::checkForUpdate_Repair() const {
    std::lock_guard lock(mDeformerMutex);
    return mDeformer->checkForUpdate_Repair();
}

bool Furrow_Object::WorkerBehindRequest() const {
    // The published count is a plain integer guarded by this mutex; only the applied count is
    // atomic. Both start at 0, so a surface without requests is not behind.
    std::lock_guard lock(mRequestMutex);
    return mAppliedRequest.load() < mPublishedRequest;
}

WorkerTrackRequest Furrow_Object::PublishedRequest() const {
    std::lock_guard lock(mRequestMutex);
    return *mRequest;
}

// This and the getters below each copy the whole request under the lock. Off the main thread, two
// calls in a row may see different requests; PublishedRequest gives matching fields.
glm::vec3 Furrow_Object::Thrd_AtPoint() const {
    return PublishedRequest().Thrd_AtPoint;
}

float Furrow_Object::Thrd_Radius() const {
    return PublishedRequest().Thrd_Radius;
}

glm::vec3 Furrow_Object::Thrd_Dir() const {
    return PublishedRequest().Thrd_Dir;
}

glm::vec3 Furrow_Object::Thrd_RealPos() const {
    return PublishedRequest().Thrd_RealPos;
}

glm::vec3 Furrow_Object::Thrd_RealSca() const {
    return PublishedRequest().Thrd_RealSca;
}

glm::quat Furrow_Object::Thrd_RealRot() const {
    return PublishedRequest().Thrd_RealRot;
}

}  // namespace game
