#pragma once

#include <string>
#include <vector>

#include "platform/gpu/overlay_drawer.h"
#include "platform/gpu/ui_renderer.h"

namespace platform::gpu {

/// The user interface over the scene (every widget of the active scene), and the stats lines over
/// everything when they are shown.
class InterfaceOverlay : public OverlayDrawer {
public:
    /// With the context current; pictures go up through `resources` (the scene renderer's cache).
    /// False (logged) when the interface cannot be drawn.
    bool Initialise(GlFlavour flavour, GpuResources& resources) { return mUi.Initialise(flavour, resources); }
    void Release() { mUi.Release(); }
    /// The faces the first Initialise reads.
    void UseFont(const interface::FontAtlasSettings& font) { mUi.UseFont(font); }
    /// Lines drawn at the top left over everything; none hides them.
    void SetStatsLines(std::vector<std::string> lines) { mStatsLines = std::move(lines); }

    void DrawOverlay(engine::Scene& scene, int framebufferWidth, int framebufferHeight,
                     RenderStats& stats) override;

private:
    UiRenderer mUi;
    std::vector<std::string> mStatsLines;
};

}  // namespace platform::gpu
