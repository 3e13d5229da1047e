#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "platform/gpu/surface.h"

namespace engine {
class Camera;
class Material;
class Mesh;
struct MeshBounds;
class Scene;
class SkinnedMeshRenderer;
}  // namespace engine

namespace platform::gpu {

/// Repeats of one mesh with one material, drawn as one instanced call.
struct DrawBatch {
    std::shared_ptr<engine::Mesh> mesh;
    const engine::Material* material = nullptr;  ///< the batch's key and its opaque sort order
    const Surface* surface = nullptr;
    float distance = 0.0f;  ///< from the eye to the nearest repeat's centre
    std::vector<glm::mat4> models;
    int firstInstance = 0;  ///< where the models start in DrawList::Instances()
};

/// One ground tile or ground decal, drawn on its own.
struct DrawItem {
    std::shared_ptr<engine::Mesh> mesh;
    const Surface* surface = nullptr;
    glm::mat4 model{1.0f};
};

/// Where a patch of soft ground lies, in the world's x and z: the firm ground is not drawn there.
struct SoftGroundArea {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
};

/// The area a mesh of those bounds covers in the world's x and z under `model`.
SoftGroundArea AreaInTheWorld(const engine::MeshBounds& bounds, const glm::mat4& model);

/// What a frame of the scene draws, found without GL: the renderers walked once, culled against
/// the view, batched by mesh and material, sorted (opaque batches by material, transparent ones back
/// to front), their models laid out as one instance array; the ground tiles and decals apart; the
/// particles as sprite data. Skinned renderers are baked here and their meshes kept while drawn.
class DrawList {
public:
    /// Floats per particle sprite: centre, size, colour.
    static constexpr int kParticleFloats = 8;

    /// Walks `scene` for the camera at `eye` with that view-projection; `frame` counts the
    /// renderer's frames (a baked mesh not drawn in the frame before is dropped).
    void Build(engine::Scene& scene, const glm::mat4& viewProjection, const glm::vec3& eye,
               std::int64_t frame);
    /// The particle sprites of the scene's enabled systems; `fallbackColour` where a system has no
    /// material.
    void BuildParticles(engine::Scene& scene, const glm::vec3& fallbackColour);

    const std::vector<DrawBatch>& Batches() const { return mBatches; }
    const std::vector<DrawItem>& Ground() const { return mGround; }
    const std::vector<DrawItem>& Decals() const { return mDecals; }
    /// The soft-ground patches drawn this frame, each on its own.
    const std::vector<DrawItem>& SoftGround() const { return mSoftGround; }
    /// The areas of the scene's soft-ground patches, the nearest to the eye first, seen or not.
    const std::vector<SoftGroundArea>& SoftGroundAreas() const { return mSoftAreas; }
    const std::vector<glm::mat4>& Instances() const { return mInstances; }
    const std::vector<float>& Particles() const { return mParticles; }
    int DrawnObjects() const { return mDrawn; }
    int CulledObjects() const { return mCulled; }
    /// Skinned renderers whose baked mesh is kept.
    int BakedCount() const { return static_cast<int>(mBaked.size()); }
    /// Drops every kept mesh (the GPU copies are going).
    void Clear();

private:
    struct Baked {
        engine::Ref<engine::SkinnedMeshRenderer> owner;
        std::shared_ptr<engine::Mesh> mesh;
        std::int64_t lastUsed = 0;
    };
    std::shared_ptr<engine::Mesh> BakedMesh(engine::SkinnedMeshRenderer& renderer, std::int64_t frame);

    SurfaceCache mSurfaces;
    std::vector<DrawBatch> mBatches;
    std::map<std::pair<const void*, const void*>, std::size_t> mBatchIndex;
    std::vector<DrawItem> mGround;
    std::vector<DrawItem> mDecals;
    std::vector<DrawItem> mSoftGround;
    std::vector<SoftGroundArea> mSoftAreas;
    std::vector<glm::mat4> mInstances;
    std::vector<float> mParticles;
    // Keyed by the renderer's id: a renderer made at the address of a destroyed one is a new key.
    std::unordered_map<engine::ObjectId, Baked, engine::ObjectIdHash> mBaked;
    int mDrawn = 0;
    int mCulled = 0;
};

/// Whether a flat mesh is a plane the fine ground grid can stand in for: its first vertex is its
/// (min x, min z) corner at uv (0, 0) and its last the opposite corner at uv (1, 1).
bool IsGridPlane(const engine::Mesh& mesh);

}  // namespace platform::gpu
