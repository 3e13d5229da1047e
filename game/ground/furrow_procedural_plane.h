#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

namespace engine {
class MeshFilter;
}

namespace game {

/// Builds a flat, regularly subdivided rectangle mesh centred on its object at local height 0,
/// to serve as deformable ground. The first GenerateMesh on an object without a mesh holder only
/// adds the holder, a renderer with a "Standard" material where missing; the mesh comes with the
/// next call. Settings are the public fields (copied with the object).
class Furrow_ProceduralPlane : public engine::Behaviour {
public:
    /// Extent along local z; values below 1 count as 1.
    float Plane_length = 1.0f;
    /// Extent along local x; values below 1 count as 1.
    float Plane_width = 1.0f;
    /// Vertices per side (the grid is square); values below 2 count as 2.
    int Plane_resX = 2;
    /// Regenerate the mesh every frame.
    bool UpdateMeshEveryFrame = false;
    /// At start-up, add a mesh collider of the holder's current mesh when the object has none.
    /// It is not updated when the mesh is generated again later.
    bool GenerateMeshColliderAfterStart = true;

    /// Builds a new mesh from the settings and makes it the holder's mesh (the one it replaces is
    /// released when nothing else holds it). See the class comment for the first call.
    void GenerateMesh();

    /// The holder the mesh goes to, or null until found or added.
    engine::MeshFilter* meshFilter() const;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::MeshFilter> mMeshFilter;
};

}  // namespace game
