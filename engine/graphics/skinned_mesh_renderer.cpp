/*
 * Computes a skinned mesh on the CPU by blending up to four bone matrices per vertex. Baking first
 * checks that the lists fit together, then builds one matrix per bone, then moves each vertex by
 * the weighted average of its bones. It works on copies of the positions and normals, so the
 * bind-pose mesh can serve every later bake.
 */
#include "engine/graphics/skinned_mesh_renderer.h"

#include <string>

#include "engine/graphics/mesh.h"
#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {

std::string OwnerName(const Component& component) {
    return component.GetGameObject() ? "'" + component.GetGameObject()->Name() + "'" : "?";
}

}  // namespace

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
    if (!mMesh) {
        out.Clear();
        return;
    }
    const Mesh& source = *mMesh;
    std::vector<glm::vec3> positions = source.Vertices();
    std::vector<glm::vec3> normals = source.Normals();
    const int count = source.VertexCount();

    const bool weightsMatch = static_cast<int>(mBoneWeights.size()) == count;
    const bool posesMatch = mBindPoses.size() == mBones.size();
    if (!weightsMatch || !posesMatch) {
        Log::Error(
            "SkinnedMeshRenderer on " + OwnerName(*this) + ": " +
            (weightsMatch ? "bind poses do not match the bones" : "bone weights do not match the vertices") +
            "; baked unskinned");
    } else {
        // Each bone's skinning matrix, taken into this object's local space once per bake.
        const glm::mat4 toLocal = GetTransform()->WorldToLocalMatrix();
        std::vector<glm::mat4> skin(mBones.size());
        std::vector<bool> live(mBones.size(), false);
        for (size_t b = 0; b < mBones.size(); ++b) {
            if (Transform* bone = mBones[b].Get()) {
                // Read from right to left: mesh space to bone space at binding, to the world
                // through the bone's present pose, then back to this object's space. With the
                // object at the origin and no rotation, a bone bound at x = 2 and now at x = 5
                // takes a vertex from x = 3 to 1, then to 6.
                skin[b] = toLocal * bone->LocalToWorldMatrix() * mBindPoses[b];
                live[b] = true;
            }
        }
        const bool hasNormals = static_cast<int>(normals.size()) == count;
        for (int v = 0; v < count; ++v) {
            const BoneWeight& w = mBoneWeights[v];
            glm::mat4 blended(0.0f);
            float total = 0.0f;
            for (int k = 0; k < 4; ++k) {
                const int b = w.boneIndex[k];
                // Written as a negated comparison so that a NaN weight is skipped too. The bounds
                // test comes before live[b], which must not be read with a bad index.
                if (!(w.weight[k] > 0.0f) || b < 0 || b >= static_cast<int>(skin.size()) || !live[b]) {
                    continue;
                }
                blended += skin[b] * w.weight[k];
                total += w.weight[k];
            }
            if (total <= 0.0f) {
                continue;
            }
            // Dividing by the weight actually used makes up for skipped bones: weights 0.5 and
            // 0.25 left over sum to 0.75 and act as 2/3 and 1/3. Without it the vertex would be
            // pulled towards the object's origin.
            blended /= total;
            positions[v] = glm::vec3(blended * glm::vec4(positions[v], 1.0f));
            if (hasNormals) {
                // Normals follow the inverse transpose, so stretched bones keep them perpendicular.
                const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(blended)));
                normals[v] = Mesh::NormaliseSum(normalMatrix * normals[v]);
            }
        }
    }
    out = Mesh::FromArrays(std::move(positions), std::move(normals), source.Uvs(), source.Triangles(),
                           source.Colours());
    out.RecalculateBounds();
}

}  // namespace engine
