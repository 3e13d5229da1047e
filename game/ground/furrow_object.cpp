/*
 * Prepares a ground surface for being marked, either through its material (texture mode) or by
 * moving vertices (mesh mode). Awake does the set-up; in mesh mode it gives the object its own
 * mesh and loads that into the deformer. Start relies on that mesh to build the deformer's index,
 * then starts the worker if multithreading is on. The deformer is used under mDeformerMutex, and
 * quitting, OnDestroy and the destructor each stop the worker.
 */
#include "game/ground/furrow_object.h"

#include <cstdint>
#include <utility>

#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/skinned_mesh_renderer.h"
#include "engine/log/log.h"
#include "engine/physics/mesh_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/ground/collider_mesh.h"
#include "game/ground/surface_pose.h"
#include "game/ground/track_request.h"
#include "game/ground/vertex_deformer.h"

namespace game {
namespace {

// Null when the object has no mesh filter, so callers must check the result.
std::shared_ptr<engine::Mesh> RenderMeshOf(const engine::GameObject& object) {
    if (auto* holder = object.GetComponent<engine::MeshFilter>()) {
        return holder->SharedMesh();
    }
    return nullptr;
}

}  // namespace

Furrow_Object::Furrow_Object()
    : mDeformer(std::make_unique<VertexDeformer>()), mRequest(std::make_unique<WorkerTrackRequest>()) {}

// Copies the settings but gives the new object its own deformer and request. State such as
// mDisplayMesh and mCreatedNewRef is left out of the list, so two objects do not deform one mesh.
// A new setting must be added here too, or copies silently fall back to its default.
Furrow_Object::Furrow_Object(const Furrow_Object& other)
    : engine::Behaviour(other),
      frw_UseShaderType(other.frw_UseShaderType),
      frw_Canvas(other.frw_Canvas),
      frw_SurfaceRepairShader(other.frw_SurfaceRepairShader),
      frw_SurfaceRepairShaderSpeed(other.frw_SurfaceRepairShaderSpeed),
      frw_SurfaceRepairShaderInterval(other.frw_SurfaceRepairShaderInterval),
      frw_CanvasRepairCopy(other.frw_CanvasRepairCopy),
      frw_RepairBrushType(other.frw_RepairBrushType),
      frw_CanvasQuality(other.frw_CanvasQuality),
      frw_RigidbodiesAllowed(other.frw_RigidbodiesAllowed),
      frw_MultithreadingSupported(other.frw_MultithreadingSupported),
      frw_CustomInteractionSpeed(other.frw_CustomInteractionSpeed),
      frw_ContinuousEffect(other.frw_ContinuousEffect),
      frw_InteractionSpeed(other.frw_InteractionSpeed),
      frw_Direction(other.frw_Direction),
      frwRadius(other.frwRadius),
      frw_FitToInputRadius(other.frw_FitToInputRadius),
      frw_MinimumForceDetection(other.frw_MinimumForceDetection),
      frw_RepairSurface(other.frw_RepairSurface),
      frw_RepairSpeed(other.frw_RepairSpeed),
      frw_CollideWithSpecificObjects(other.frw_CollideWithSpecificObjects),
      frw_CollisionTag(other.frw_CollisionTag),
      frw_Collider_GenerateMeshCollider(other.frw_Collider_GenerateMeshCollider),
      frw_Collider_Convex(other.frw_Collider_Convex),
      frw_Collider_ColliderOffset(other.frw_Collider_ColliderOffset),
      mDeformer(std::make_unique<VertexDeformer>()),
      mRequest(std::make_unique<WorkerTrackRequest>()) {}

// StopWorker can run several times for one object, and also when no worker was started, so it has
// to accept both.
Furrow_Object::~Furrow_Object() {
    StopWorker();
}

int Furrow_Object::CanvasSide(_frw_CanvasQuality quality) {
    const auto value = static_cast<std::int32_t>(quality);
    // Catches numbers outside the enum, which would otherwise give a negative or oversized shift
    // below.
    if (value < 0 || value > static_cast<std::int32_t>(_frw_CanvasQuality::x8192)) {
        return 1024;
    }
    // Each quality step doubles the side: 0 gives 128, 3 gives 1024, 6 gives 8192.
    return 128 << value;
}

engine::CanvasFormat Furrow_Object::CanvasFormatFor(int level, int levels) {
    // With three levels, level 0 is Unorm8 and levels 1 and 2 are Float32. A single level is
    // Float32.
    return levels > 1 && level <= 0 ? engine::CanvasFormat::Unorm8 : engine::CanvasFormat::Float32;
}

void Furrow_Object::Awake() {
    auto* renderer = GetGameObject()->GetComponent<engine::Renderer>();
    if (renderer == nullptr) {
        engine::Log::Error("Furrow Object - there is no mesh renderer.");
        SetEnabled(false);
        return;
    }
    std::shared_ptr<engine::Material> material = renderer->GetMaterial();
    if (!material) {
        engine::Log::Error("Furrow Object - there is no material.");
        SetEnabled(false);
        return;
    }
    if (frw_UseShaderType) {
        SetUpTextureMode(std::move(material));
    } else {
        PRIVATE_SCRIPTS_CreateNewReference();
    }
    // Must follow the mesh set-up above, which copies the visible mesh from the collider. This
    // call gives the collider an offset mesh, so in the other order the offset would show in the
    // rendered surface.
    if (frw_Collider_GenerateMeshCollider) {
        PUBLIC_UpdateMeshCollider();
    }
    mSetUpDone = true;
}

engine::MeshCollider* Furrow_Object::MeshColliderOrAdd() {
    engine::GameObject* object = GetGameObject();
    if (auto* collider = object->GetComponent<engine::MeshCollider>()) {
        return collider;
    }
    auto* collider = object->AddComponent<engine::MeshCollider>();
    // A new collider starts from the object's render mesh.
    if (std::shared_ptr<engine::Mesh> renderMesh = RenderMeshOf(*object)) {
        GiveColliderMesh(*collider, *renderMesh);
    }
    return collider;
}

void Furrow_Object::PRIVATE_SCRIPTS_CreateNewReference() {
    // Runs once: a second pass would replace the display mesh and start the deformer afresh.
    if (mCreatedNewRef) {
        return;
    }
    engine::GameObject* object = GetGameObject();
    engine::MeshCollider* collider = MeshColliderOrAdd();
    // The copy is taken from the collider's mesh, which may differ from the render mesh.
    mDisplayMesh = MeshOfCollider(*collider, RenderMeshOf(*object));
    auto* holder = object->GetComponent<engine::MeshFilter>();
    if (holder == nullptr) {
        holder = object->AddComponent<engine::MeshFilter>();
    }
    // From here the filter shows this object's own copy, so deforming it leaves the original mesh,
    // which other objects may share, unchanged.
    holder->SetSharedMesh(mDisplayMesh);
    mMeshF = holder;
    mDisplayMesh->MarkDynamic();
    {
        std::lock_guard lock(mDeformerMutex);
        mDeformer->Initialise(*mDisplayMesh);
    }
    mCreatedNewRef = true;
}

void Furrow_Object::PUBLIC_UpdateMeshCollider() {
    engine::GameObject* object = GetGameObject();
    engine::MeshCollider* collider = MeshColliderOrAdd();
    collider->SetConvex(frw_Collider_Convex);

    std::shared_ptr<engine::Mesh> source;
    // A skinned mesh is baked in its current pose and wins over a mesh filter. With neither, or
    // with an empty filter, the collider gets an empty mesh.
    if (auto* skinned = object->GetComponent<engine::SkinnedMeshRenderer>()) {
        source = std::make_shared<engine::Mesh>();
        skinned->BakeMesh(*source);
    } else if (object->GetComponent<engine::MeshFilter>() != nullptr) {
        source = RenderMeshOf(*object);
    }
    if (!source) {
        source = std::make_shared<engine::Mesh>();
    }

    std::vector<glm::vec3> positions = source->Vertices();
    for (glm::vec3& p : positions) {
        // Works on a copy of the positions, so the source mesh stays as it was and repeated calls
        // do not add the offset up. An offset of (0, 0.5, 0) takes vertex (1, 2, 3) to (1, 2.5,
        // 3).
        p += frw_Collider_ColliderOffset;
    }
    auto copy = std::make_shared<engine::Mesh>(engine::Mesh::FromArrays(
        std::move(positions), source->Normals(), source->Uvs(), source->Triangles(), source->Colours()));
    copy->RecalculateBounds();
    collider->ClearMesh();
    GiveColliderMesh(*collider, *copy);
    mCollisionMesh = std::move(copy);
}

void Furrow_Object::Start() {
    // Nothing to index in texture mode, or when Awake stopped early for want of a renderer or
    // material.
    if (frw_UseShaderType || !mCreatedNewRef) {
        return;
    }
    // The index over the surface's vertices is built now, under the pose the requests will use,
    // rather than by the first track in the middle of a race (a one-frame hitch of a whole build).
    engine::Transform* transform = GetTransform();
    // The two forms can differ under a scaled parent: with parent scale 2 and local scale 1, the
    // first takes 1 while the matrix carries 2. Keep this choice in step with the one the track
    // requests make, or the index is prepared for another pose.
    const SurfacePose pose = frw_MultithreadingSupported
                                 ? SurfacePose::FromPositionRotationScale(
                                       transform->Position(), transform->Rotation(), transform->LocalScale())
                                 : SurfacePose::FromMatrix(transform->LocalToWorldMatrix());
    {
        std::lock_guard lock(mDeformerMutex);
        mDeformer->PrepareIndex(pose);
    }
    // Started last, once the index is built and the lock released, so the worker does not compete
    // with the build.
    if (frw_MultithreadingSupported) {
        StartWorker();
    }
}

void Furrow_Object::OnApplicationQuit() {
    StopWorker();
}

void Furrow_Object::OnDestroy() {
    StopWorker();
}

// Null until PRIVATE_SCRIPTS_CreateNewReference has recorded the filter.
engine::MeshFilter* Furrow_Object::meshF() const {
    return mMeshF.Get();
}

}  // namespace game
