#pragma once

namespace engine {
class Scene;
}

namespace platform::gpu {

struct RenderStats;

/// Something drawn over the 3D scene each frame (the user interface, the stats line): called after
/// the scene is drawn into the window's framebuffer and before a screenshot reads it back.
class OverlayDrawer {
public:
    virtual ~OverlayDrawer() = default;
    /// Draws over the frame; adds its draw calls and uploads to `stats`.
    virtual void DrawOverlay(engine::Scene& scene, int framebufferWidth, int framebufferHeight,
                             RenderStats& stats) = 0;
};

}  // namespace platform::gpu
