#pragma once

#include <vector>

#include "engine/physics/collider.h"

namespace engine {

/// A collider shaped by a triangle mesh in the object's local space, or by the convex hull of its
/// vertices when convex. A non-convex mesh can only be static or on a kinematic body; on a dynamic
/// body it is used as its convex hull (logged once). Ray hits on a non-convex mesh carry the
/// triangle index, barycentric coordinates and the first texture coordinates interpolated there.
/// The mesh may be replaced at any time; the new shape is used from the next step or query on.
class MeshCollider : public Collider {
public:
    bool Convex() const { return mConvex; }
    void SetConvex(bool convex);

    /// Sets the mesh: vertex positions, triangle vertex indices (three per triangle) and the first
    /// texture coordinate set (empty, or one per vertex). A bad index list or a texture coordinate
    /// count that doesn't match is logged: the mesh is still taken, the collider makes no shape (bad
    /// indices) or reports (0, 0) texture coordinates (bad count).
    void SetMeshData(std::vector<glm::vec3> positions, std::vector<int> triangles,
                     std::vector<glm::vec2> uv = {});
    /// Removes the mesh: the collider makes no shape until it gets one.
    void ClearMesh();

    const std::vector<glm::vec3>& Positions() const { return mPositions; }
    const std::vector<int>& Triangles() const { return mTriangles; }
    const std::vector<glm::vec2>& Uv() const { return mUv; }
    bool HasMesh() const { return !mPositions.empty(); }

    std::unique_ptr<detail::BuiltShape> BuildShape(const glm::vec3& lossyScale) const override;

private:
    bool mConvex = false;
    std::vector<glm::vec3> mPositions;
    std::vector<int> mTriangles;
    std::vector<glm::vec2> mUv;
};

}  // namespace engine
