/*
 * Keeps a generated ground mesh on an object through a Ref to its mesh holder, which Awake, Start
 * and GenerateMesh share. Awake only adopts a holder that already exists; GenerateMesh adds one
 * when needed and spends that call on set-up. Start bases the collider on the mesh the holder has
 * at that moment, so a mesh wanted for collision has to be in place before it runs.
 */
#include "game/ground/furrow_procedural_plane.h"

#include <memory>

#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/shader_registry.h"
#include "engine/physics/mesh_collider.h"
#include "engine/scene/game_object.h"
#include "game/ground/collider_mesh.h"
#include "game/ground/procedural_plane_mesh.h"

namespace game {

engine::MeshFilter* Furrow_ProceduralPlane::meshFilter() const {
    return mMeshFilter.Get();
}

void Furrow_ProceduralPlane::Awake() {
    if (!mMeshFilter) {
        if (auto* holder = GetGameObject()->GetComponent<engine::MeshFilter>()) {
            mMeshFilter = holder;
        }
    }
}

void Furrow_ProceduralPlane::Start() {
    engine::GameObject* object = GetGameObject();
    if (!GenerateMeshColliderAfterStart || object->GetComponent<engine::MeshCollider>() != nullptr) {
        return;
    }
    auto* collider = object->AddComponent<engine::MeshCollider>();
    engine::MeshFilter* holder = mMeshFilter.Get();
    // The collider was added above, so with no holder or no mesh yet it stays on the object
    // without one.
    if (holder == nullptr || !holder->SharedMesh()) {
        return;
    }
    GiveColliderMesh(*collider, *holder->SharedMesh());
}

void Furrow_ProceduralPlane::Update() {
    if (UpdateMeshEveryFrame) {
        GenerateMesh();
    }
}

void Furrow_ProceduralPlane::GenerateMesh() {
    engine::GameObject* object = GetGameObject();
    engine::MeshFilter* holder = mMeshFilter.Get();
    // A holder that joined the object after Awake is found here, yet this call still ends without
    // building a mesh. With UpdateMeshEveryFrame on, one frame does the set-up and the next
    // builds.
    if (holder == nullptr) {
        holder = object->GetComponent<engine::MeshFilter>();
        if (holder == nullptr) {
            holder = object->AddComponent<engine::MeshFilter>();
        }
        auto* renderer = object->GetComponent<engine::MeshRenderer>();
        if (renderer == nullptr) {
            renderer = object->AddComponent<engine::MeshRenderer>();
        }
        mMeshFilter = holder;
        renderer->SetSharedMaterial(engine::Material::Create(engine::ShaderRegistry::kStandard));
        return;
    }
    PlaneMeshSettings settings;
    settings.Plane_length = Plane_length;
    settings.Plane_width = Plane_width;
    settings.Plane_resX = Plane_resX;
    holder->SetSharedMesh(std::make_shared<engine::Mesh>(GeneratePlaneMesh(settings)));
}

}  // namespace game
