#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/gpu/gpu_resources.h"
#include "platform/gpu/scene_light_settings.h"
#include "platform/gpu/scene_programs.h"

namespace engine {
class Camera;
}

namespace platform::gpu {

class DrawList;
struct DrawBatch;
struct RenderStats;
struct Surface;

/// What every pass of one frame shares.
struct FrameView {
    glm::mat4 viewProjection{1.0f};
    glm::mat4 lightViewProjection{1.0f};
    glm::vec3 eye{0.0f};
    glm::vec3 focus{0.0f};        ///< where the fine ground grid is centred
    GLuint shadowMap = 0;         ///< 0: no shadows
    CanvasPrecision precision{};  ///< how canvases are kept on the GPU
};

/// The GL passes that draw a frame's draw list: the sun's depth, opaque and transparent instanced
/// batches, the ground (its fine grid where a tile is a plane), its decals, the sky and the
/// particles. Owns the programs and the fixed buffers and textures they draw with; meshes and
/// material textures come from the shared GpuResources. Needs the GL context current.
class ScenePasses {
public:
    ScenePasses(const SceneLightSettings& light, GpuResources& resources)
        : mLight(light), mResources(resources) {}
    ~ScenePasses() = default;
    ScenePasses(const ScenePasses&) = delete;
    ScenePasses& operator=(const ScenePasses&) = delete;

    /// Builds the programs and the fixed buffers; false (logged) when the context cannot.
    bool Initialise(GlFlavour flavour);
    void Release();

    /// Brings the GPU copies of the list's batch meshes up to date, once a frame before the passes.
    void ResolveMeshes(const DrawList& list);
    /// Sends the list's instance models, only the span that changed since the last frame.
    void UploadInstances(const DrawList& list);
    void Shadows(const DrawList& list, const FrameView& view, GLuint framebuffer, int side,
                 RenderStats& stats);
    void Batches(const DrawList& list, const FrameView& view, bool transparent, RenderStats& stats);
    /// The ground, cut out under the patches of soft ground, then the patches.
    void Ground(const DrawList& list, const FrameView& view, RenderStats& stats);
    /// The ground decals over the ground drawn so far: depth tested, not written, pulled toward
    /// the eye so they never fight the ground they lie on.
    void Decals(const DrawList& list, const FrameView& view, RenderStats& stats);
    void Sky(const FrameView& view, RenderStats& stats);
    void Particles(const DrawList& list, const FrameView& view, const engine::Camera& camera,
                   RenderStats& stats);

    /// Bytes of the fixed buffers, textures and the instance buffer on the GPU.
    std::uint64_t MemoryBytes() const { return mStaticMemory + mInstanceCapacity * sizeof(glm::mat4); }

private:
    void SoftGround(const DrawList& list, const FrameView& view, RenderStats& stats);
    void SetLighting(const LightingUniforms& u, const FrameView& view);
    /// The detail textures and tints of `look` (a ground's surface; null or without detail: plain).
    void SetGroundLook(const GroundLookUniforms& u, const Surface* look, const FrameView& view);
    void BindInstances(const DrawBatch& batch, const GpuMesh& mesh);
    GLuint TextureOrWhite(const std::shared_ptr<engine::Texture>& texture, const FrameView& view,
                          bool& present);

    const SceneLightSettings& mLight;
    GpuResources& mResources;
    ScenePrograms mPrograms;
    bool mReady = false;

    GLuint mInstanceBuffer = 0;
    std::size_t mInstanceCapacity = 0;
    std::vector<glm::mat4> mUploadedInstances;
    std::vector<const GpuMesh*> mBatchMeshes;  // this frame's, one per batch of the list

    GLuint mGridArray = 0;
    GLuint mGridBuffers[2] = {0, 0};
    GLsizei mGridIndexCount = 0;

    GLuint mParticleArray = 0;
    GLuint mParticleCorners = 0;
    GLuint mParticleInstances = 0;

    GLuint mEmptyArray = 0;
    GLuint mWhiteTexture = 0;
    GLuint mGrainTexture = 0;
    std::uint64_t mStaticMemory = 0;
};

}  // namespace platform::gpu
