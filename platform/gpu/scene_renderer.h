#pragma once

#include <cstdint>
#include <vector>

#include "platform/gpu/draw_list.h"
#include "platform/gpu/gl_program.h"
#include "platform/gpu/gpu_resources.h"
#include "platform/gpu/render_quality.h"
#include "platform/gpu/render_stats.h"
#include "platform/gpu/scene_light_settings.h"
#include "platform/gpu/scene_passes.h"
#include "platform/gpu/scene_targets.h"

namespace engine {
class Scene;
}

namespace platform::gpu {

class OverlayDrawer;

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
/// map; then the overlays. Repeated meshes with one material are drawn instanced. What to draw is
/// the DrawList's (no GL); how, the ScenePasses'. The engine is only read. Needs the GL context
/// current from Initialise to Release.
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
    /// The GPU copies of meshes and textures, shared with the overlays.
    GpuResources& Resources() { return mResources; }
    const RenderQuality& Quality() const { return mQuality; }
    /// Takes the quality from the engine's current level (the default) or keeps this one.
    void OverrideQuality(const RenderQuality& quality) {
        mQualityOverride = quality;
        mHasOverride = true;
    }

private:
    void ApplyQuality();
    void DrawScene(engine::Scene& scene, const engine::Camera& camera, int width, int height);
    void CountFrame();

    SceneLightSettings mLight;
    bool mReady = false;
    GpuResources mResources;
    DrawList mList;
    ScenePasses mPasses{mLight, mResources};
    SceneTargets mTargets;
    RenderQuality mQuality;
    RenderQuality mQualityOverride;
    bool mHasOverride = false;
    bool mQualityApplied = false;
    std::vector<OverlayDrawer*> mOverlays;

    RenderStats mStats;
    RenderTotals mTotals;
    double mCpuSeconds = 0.0;
    std::int64_t mFrame = 0;
    // The serial of the scene drawn last (0: none): a scene's serial is never reused, so a new
    // scene at a freed scene's address still reads as a change.
    std::uint64_t mLastScene = 0;
};

}  // namespace platform::gpu
