#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ref.h"
#include "engine/graphics/bone_weight.h"
#include "engine/graphics/renderer.h"

namespace engine {

class Mesh;
class Transform;

/// Shows a bone-animated mesh: every vertex of the bind-pose mesh follows its bones. Bind pose i
/// maps the mesh's local space into bone i's space as the bone stood at binding (the inverse of the
/// bone's world matrix times the renderer's world matrix then), so at that pose the mesh is unmoved.
/// Bones are handles, so a template copy points at the copy's own bones.
class SkinnedMeshRenderer : public Renderer {
public:
    /// The bind-pose mesh, or null.
    const std::shared_ptr<Mesh>& SharedMesh() const { return mMesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mMesh = std::move(mesh); }

    const std::vector<Ref<Transform>>& Bones() const { return mBones; }
    void SetBones(std::vector<Ref<Transform>> bones) { mBones = std::move(bones); }
    const std::vector<glm::mat4>& BindPoses() const { return mBindPoses; }
    void SetBindPoses(std::vector<glm::mat4> bindPoses) { mBindPoses = std::move(bindPoses); }
    /// One per vertex of the mesh.
    const std::vector<BoneWeight>& BoneWeights() const { return mBoneWeights; }
    void SetBoneWeights(std::vector<BoneWeight> weights) { mBoneWeights = std::move(weights); }

    /// Writes the mesh in its current pose into `out`, in this object's local space: positions and
    /// normals skinned, texture coordinates, colours and triangles copied, bounds recomputed.
    /// A vertex none of whose bones counts (destroyed bone, index outside the lists, no weight)
    /// keeps its bind-pose position. Bone weights that do not match the vertex count, or bind poses
    /// that do not match the bones, are logged and the bind-pose mesh is written unskinned.
    /// Without a mesh, `out` is emptied.
    void BakeMesh(Mesh& out) const;

private:
    std::shared_ptr<Mesh> mMesh;
    std::vector<Ref<Transform>> mBones;
    std::vector<glm::mat4> mBindPoses;
    std::vector<BoneWeight> mBoneWeights;
};

}  // namespace engine
