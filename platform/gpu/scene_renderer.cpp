/*
 * Draws one frame: the scene through its passes, then the overlays on top, then the frame's
 * statistics. Render is the entry point; it applies the quality settings, lets DrawScene fill a
 * FrameView and a draw list that the passes share, and ends in CountFrame. Initialise must have
 * succeeded first, and the GL context must be current throughout. The per-frame figures start from
 * zero in each Render call, while the totals and the frame number carry on.
 */
#include "platform/gpu/scene_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/camera.h"
#include "engine/render/quality_settings.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "platform/gpu/overlay_drawer.h"
#include "platform/gpu/pass_state.h"

namespace platform::gpu {
namespace {

using Clock = std::chrono::steady_clock;

// The clock is steady, so a change of the system time cannot make a span negative.
double SecondsSince(Clock::time_point started) {
    return std::chrono::duration<double>(Clock::now() - started).count();
}

}  // namespace

// Does nothing more if Release was already called; otherwise the GL context must still be current
// here.
SceneRenderer::~SceneRenderer() {
    Release();
}

bool SceneRenderer::Initialise(GlFlavour flavour) {
    if (!mPasses.Initialise(flavour)) {
        return false;
    }
    mReady = true;
    return true;
}

void SceneRenderer::Release() {
    if (!mReady) {
        return;
    }
    mReady = false;
    mResources.ReleaseAll();
    mList.Clear();
    mPasses.Release();
    mTargets.Release();
}

// An override wins over the global quality level. mQualityApplied makes the first call go through
// even when the wanted settings equal the defaults in mQuality.
void SceneRenderer::ApplyQuality() {
    const RenderQuality wanted =
        mHasOverride ? mQualityOverride
                     : RenderQuality::ForLevel(engine::QualitySettings::GetQualityLevel(),
                                               static_cast<int>(engine::QualitySettings::Names().size()));
    if (mQualityApplied && wanted == mQuality) {
        return;
    }
    mQuality = wanted;
    mQualityApplied = true;
    mTargets.SetShadowSize(mQuality.shadowMapSize);
    // The multisampled target follows at the next frame's size check.
    mTargets.ReleaseMultisample();
}

void SceneRenderer::DrawScene(engine::Scene& scene, const engine::Camera& camera, int width, int height) {
    auto started = Clock::now();
    FrameView view;
    view.viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
    const engine::Transform* t = camera.GetTransform();
    view.eye = t->Position();
    glm::vec3 ahead = t->Forward();
    ahead.y = 0.0f;
    // A camera looking straight up or down leaves almost no horizontal part, and normalising that
    // would give NaN, so +Z stands in. A forward of (0, -0.6, 0.8) becomes (0, 0, 1).
    ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : glm::vec3(0.0f, 0.0f, 1.0f);
    view.focus = view.eye + ahead * mLight.focusAhead;
    mList.Build(scene, view.viewProjection, view.eye, mFrame);
    mStats.drawnObjects += mList.DrawnObjects();
    mStats.culledObjects += mList.CulledObjects();
    mCpuSeconds += SecondsSince(started);

    // The sun's box around the focus, its texels snapped so shadow edges stay still.
    const glm::vec3 sun = glm::normalize(mLight.towardSun);
    const float reach = mLight.shadowReach;
    // The light's eye sits 4 reaches from the focus and the far plane below is at 8, which puts
    // the focus mid-depth. With a reach of 50 that is 200 of 400 units.
    glm::mat4 lightView =
        glm::lookAt(view.focus + sun * (reach * 4.0f), view.focus, glm::vec3(0.0f, 1.0f, 0.0f));
    if (mTargets.ShadowSize() > 0) {
        // World units per shadow texel: a reach of 64 and a map of 1024 give 128 / 1024 = 0.125.
        // The size check above also keeps this from dividing by zero.
        const float texel = 2.0f * reach / static_cast<float>(mTargets.ShadowSize());
        const glm::vec4 origin = lightView * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        // Shifts the view, in light space, so the world origin lands on a whole texel. With a
        // texel of 0.125, an origin.x of 3.30 rounds to 3.25 and the shift is -0.05. Depth needs
        // no snapping, so z stays.
        lightView = glm::translate(glm::mat4(1.0f),
                                   glm::vec3(std::round(origin.x / texel) * texel - origin.x,
                                             std::round(origin.y / texel) * texel - origin.y, 0.0f)) *
                    lightView;
    }
    view.lightViewProjection = glm::ortho(-reach, reach, -reach, reach, 0.1f, reach * 8.0f) * lightView;
    view.shadowMap = mTargets.ShadowMap();
    view.precision = mQuality.canvasPrecision;

    // Meshes and instance models must be current before Shadows, the first pass to draw from them.
    mPasses.ResolveMeshes(mList);
    mPasses.UploadInstances(mList);
    mPasses.Shadows(mList, view, mTargets.ShadowFramebuffer(), mTargets.ShadowSize(), mStats);

    if (!mTargets.EnsureMultisample(width, height, mQuality.msaaSamples)) {
        mQuality.msaaSamples = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, mTargets.SceneFramebuffer());
    glViewport(0, 0, width, height);
    // glClear obeys the depth write mask, so the state is set before clearing.
    PassState{}.Apply();
    glClearColor(mLight.fogColour.x, mLight.fogColour.y, mLight.fogColour.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Near to far, so the depth test spares the software renderer's fill: objects, the ground
    // around them, and the sky only where nothing else was drawn.
    mPasses.Batches(mList, view, false, mStats);
    mPasses.Ground(mList, view, mStats);
    mPasses.Decals(mList, view, mStats);
    mPasses.Sky(view, mStats);
    // Restarted so the CPU time covers building lists and not the passes in between.
    started = Clock::now();
    mList.BuildParticles(scene, mLight.particleColour);
    mCpuSeconds += SecondsSince(started);
    mPasses.Particles(mList, view, camera, mStats);
    // Blended surfaces need everything behind them in the colour buffer, so they come after the
    // sky.
    mPasses.Batches(mList, view, true, mStats);
    mTargets.Resolve(width, height);
}

// When not ready, or with an empty framebuffer, it returns with zeroed stats and the frame is not
// counted. A scene without a main camera gets a plain clear but still its overlays; a null scene
// gets only the clear.
void SceneRenderer::Render(engine::Scene* scene, int framebufferWidth, int framebufferHeight) {
    mStats = {};
    mCpuSeconds = 0.0;
    if (!mReady || framebufferWidth <= 0 || framebufferHeight <= 0) {
        return;
    }
    ApplyQuality();
    // A camera is asked for only when there is a scene, so a non-null camera also proves that
    // scene can be dereferenced below.
    const engine::Camera* camera = scene ? engine::Camera::Main() : nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, framebufferWidth, framebufferHeight);
    PassState{.depthTest = false}.Apply();
    if (camera == nullptr) {
        glClearColor(mLight.fogColour.x * 0.2f, mLight.fogColour.y * 0.2f, mLight.fogColour.z * 0.25f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        DrawScene(*scene, *camera, framebufferWidth, framebufferHeight);
    }
    // The overlays start from a known state: the window's framebuffer, no depth, alpha blending.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, framebufferWidth, framebufferHeight);
    PassState{.depthTest = false, .blend = true}.Apply();
    glBindVertexArray(0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    if (scene != nullptr) {
        for (OverlayDrawer* overlay : mOverlays) {
            overlay->DrawOverlay(*scene, framebufferWidth, framebufferHeight, mStats);
        }
    }
    glDisable(GL_BLEND);
    // No scene counts as serial 0, so going from a scene to none also releases what is unused.
    const std::uint64_t serial = scene ? scene->Serial() : 0;
    if (serial != mLastScene) {
        // A scene change: what the new scene did not draw in its first frame belonged to the old one.
        mLastScene = serial;
        mResources.ReleaseUnused();
    }
    CountFrame();
}

void SceneRenderer::CountFrame() {
    mResources.EndFrame();
    // Added, not assigned, because the passes and overlays write to the same mStats.
    mStats.uploadedBytes += mResources.TakeUploadedBytes();
    mStats.gpuMemoryBytes += mResources.MemoryBytes() + mPasses.MemoryBytes() + mTargets.MemoryBytes();
    ++mFrame;
    ++mTotals.frames;
    mTotals.drawCalls += mStats.drawCalls;
    mTotals.uploadedBytes += mStats.uploadedBytes;
    // Peaks keep the largest single frame while the other totals sum: frames of 120 and 90 draw
    // calls give 210 in total and a peak of 120.
    mTotals.peakGpuMemory = std::max(mTotals.peakGpuMemory, mStats.gpuMemoryBytes);
    mTotals.peakDrawCalls = std::max(mTotals.peakDrawCalls, mStats.drawCalls);
}

}  // namespace platform::gpu
