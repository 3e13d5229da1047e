#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ref.h"
#include "platform/gpu/gl_program.h"
#include "platform/gpu/gpu_resources.h"
#include "platform/gpu/render_quality.h"
#include "platform/gpu/render_stats.h"

namespace engine {
class Camera;
class Material;
class Mesh;
class Scene;
class SkinnedMeshRenderer;
}  // namespace engine

namespace platform::gpu {

class OverlayDrawer;

/// The look of the world around the scene: sun, sky and fog.
struct SceneLightSettings {
    glm::vec3 towardSun = glm::vec3(-0.45f, 0.75f, -0.5f);  ///< normalised on use
    glm::vec3 sunColour{1.05f, 0.98f, 0.88f};
    glm::vec3 skyAmbient{0.42f, 0.48f, 0.58f};
    glm::vec3 groundAmbient{0.26f, 0.22f, 0.18f};
    glm::vec3 zenithColour{0.24f, 0.45f, 0.78f};
    glm::vec3 horizonColour{0.66f, 0.77f, 0.88f};
    glm::vec3 fogColour{0.70f, 0.76f, 0.82f};
    float fogDensity = 0.0035f;  ///< per metre
    /// Metres ahead of the camera where the fine ground grid and the shadow box are centred.
    float focusAhead = 10.0f;
    /// Half the side of the box the shadow map covers, metres.
    float shadowReach = 28.0f;
    /// Colour of particles whose object has no material.
    glm::vec3 particleColour{0.36f, 0.27f, 0.18f};
};

/// Totals over a run, for the log at exit.
struct RenderTotals {
    std::int64_t frames = 0;
    std::int64_t drawCalls = 0;
    std::uint64_t uploadedBytes = 0;
    std::uint64_t peakGpuMemory = 0;
    int peakDrawCalls = 0;
};

/// Draws the active scene through its main camera: sky, the ground ("Furrow/Ground": lowered,
/// darkened, wetted and covered by its canvas), every mesh and skinned renderer ("Standard"; other
/// shaders are drawn as "Standard", logged once), particles as camera-facing sprites, one sun shadow
/// map; then the overlays. Repeated meshes with one material are drawn instanced. The engine is only
/// read. Needs the GL context current from Initialise to Release.
class SceneRenderer {
public:
    explicit SceneRenderer(SceneLightSettings settings = {}) : mLight(settings) {}
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Compiles the shaders and makes the fixed buffers; false, logged, when the context cannot.
    bool Initialise(GlFlavour flavour);
    /// Draws one frame of `scene` (null: the sky colour only) into the window's framebuffer of that
    /// size, overlays included.
    void Render(engine::Scene* scene, int framebufferWidth, int framebufferHeight);
    /// Frees every GPU object.
    void Release();

    /// Adds something drawn over the scene, in order (not owned; it must outlive the renderer's use).
    void AddOverlay(OverlayDrawer* overlay) { mOverlays.push_back(overlay); }

    /// The counts of the last frame.
    const RenderStats& LastFrame() const { return mStats; }
    const RenderTotals& Totals() const { return mTotals; }
    /// Seconds of CPU time the last frame spent in the renderer's own work (scene walk, culling,
    /// batching), apart from the GL calls.
    double LastCpuSeconds() const { return mCpuSeconds; }
    GpuResources& Resources() { return mResources; }
    const RenderQuality& Quality() const { return mQuality; }
    /// Takes the quality from the engine's current level (the default) or keeps this one.
    void OverrideQuality(const RenderQuality& quality) {
        mQualityOverride = quality;
        mHasOverride = true;
    }

private:
    struct Batch {
        std::shared_ptr<engine::Mesh> source;
        const GpuMesh* mesh = nullptr;
        const engine::Material* material = nullptr;
        bool transparent = false;
        bool castsShadow = true;
        float distance = 0.0f;
        std::vector<glm::mat4> models;
        int firstInstance = 0;
    };
    struct GroundItem {
        std::shared_ptr<engine::Mesh> mesh;
        const engine::Material* material = nullptr;
        glm::mat4 model{1.0f};
    };
    struct Baked {
        engine::Ref<engine::SkinnedMeshRenderer> owner;
        std::shared_ptr<engine::Mesh> mesh;
        std::int64_t lastUsed = 0;
    };
    struct Uniforms;

    void ApplyQuality();
    void CollectScene(engine::Scene& scene, const glm::mat4& viewProjection, const glm::vec3& eye);
    std::shared_ptr<engine::Mesh> BakedMesh(engine::SkinnedMeshRenderer& renderer);
    void ResolveBatches();
    void UploadInstances();
    void DrawShadows(const glm::mat4& lightViewProjection);
    void DrawSky(const glm::mat4& viewProjection, const glm::vec3& eye);
    void DrawGround(const glm::mat4& viewProjection, const glm::mat4& lightViewProjection,
                    const glm::vec3& eye, const glm::vec3& focus);
    void DrawBatches(const glm::mat4& viewProjection, const glm::mat4& lightViewProjection,
                     const glm::vec3& eye, bool transparent);
    /// The ground decals over the ground drawn so far: depth tested, not written, pulled toward
    /// the eye so they never fight the ground they lie on.
    void DrawGroundDecals(const glm::mat4& viewProjection, const glm::mat4& lightViewProjection,
                          const glm::vec3& eye);
    void DrawParticles(engine::Scene& scene, const glm::mat4& viewProjection, const engine::Camera& camera);
    void BindInstances(const Batch& batch);
    void SetLighting(const GlProgram& program, const glm::vec3& eye, const glm::mat4& lightViewProjection);
    GLuint MaterialTexture(const engine::Material& material, const char* name);
    void EnsureTargets(int width, int height);
    void ReleaseTargets();
    bool IsKnownShader(const engine::Material& material);

    SceneLightSettings mLight;
    GlFlavour mFlavour = GlFlavour::Es30;
    bool mReady = false;
    GpuResources mResources;
    RenderQuality mQuality;
    RenderQuality mQualityOverride;
    bool mHasOverride = false;
    bool mQualityApplied = false;

    GlProgram mStandard;
    GlProgram mGround;
    GlProgram mShadow;
    GlProgram mParticle;
    GlProgram mSky;
    GlProgram mGroundDecal;

    GLuint mInstanceBuffer = 0;
    std::size_t mInstanceCapacity = 0;
    std::vector<glm::mat4> mInstances;
    std::vector<glm::mat4> mUploadedInstances;

    GLuint mGridArray = 0;
    GLuint mGridBuffers[2] = {0, 0};
    GLsizei mGridIndexCount = 0;

    GLuint mParticleArray = 0;
    GLuint mParticleCorners = 0;
    GLuint mParticleInstances = 0;
    std::vector<float> mParticleData;

    GLuint mEmptyArray = 0;
    GLuint mWhiteTexture = 0;
    GLuint mGrainTexture = 0;

    GLuint mShadowMap = 0;
    GLuint mShadowFramebuffer = 0;
    int mShadowSize = 0;

    GLuint mMsaaFramebuffer = 0;
    GLuint mMsaaColour = 0;
    GLuint mMsaaDepth = 0;
    int mMsaaWidth = 0;
    int mMsaaHeight = 0;
    int mMsaaSamples = 0;

    std::vector<Batch> mBatches;
    std::map<std::pair<const void*, const void*>, std::size_t> mBatchIndex;
    std::vector<GroundItem> mGroundItems;
    std::vector<GroundItem> mDecalItems;
    std::unordered_map<const engine::SkinnedMeshRenderer*, Baked> mBaked;
    std::set<std::string> mLoggedShaders;
    std::vector<OverlayDrawer*> mOverlays;

    RenderStats mStats;
    RenderTotals mTotals;
    double mCpuSeconds = 0.0;
    std::int64_t mFrame = 0;
    std::uint64_t mStaticMemory = 0;
    const engine::Scene* mLastScene = nullptr;
};

}  // namespace platform::gpu
