#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/layout_scaler.h"
#include "platform/gpu/gpu_resources.h"
#include "platform/gpu/ui_shader.h"
#include "platform/interface/font_atlas.h"
#include "platform/interface/ui_batcher.h"
#include "platform/interface/widget_painter.h"

namespace engine {
class Scene;
}

namespace platform::gpu {

/// What the interface costs in a frame; the renderer's stats overlay adds these up.
struct UiFrameStats {
    int drawCalls = 0;
    int quads = 0;
    /// Bytes sent to the GPU this frame: changed vertices, grown index buffers, new or changed
    /// pictures. An unchanged frame sends nothing.
    std::uint64_t uploadedBytes = 0;
    /// Bytes the interface holds on the GPU: atlas, vertex and index buffers (its pictures are
    /// counted by the texture cache they live in).
    std::uint64_t gpuBytes = 0;
};

/// One line of overlay text: top-left corner in framebuffer pixels counted from the top-left.
struct UiTextLine {
    std::string text;
    glm::vec2 topLeft{0.0f};
    float pixelSize = 18.0f;
    glm::vec4 color{1.0f};
};

struct UiRendererSettings {
    interface::FontAtlasSettings font;
    interface::WidgetLook look;
    engine::LayoutScalerSettings layout;
};

/// Draws the active scene's widgets over the 3D picture, after the 3D pass, into the bound
/// framebuffer: all quads of a frame go into one vertex buffer and are drawn in a few calls (solid
/// shapes and text share the font atlas; a picture breaks the run). Without the font file texts
/// are left out (one error line) and everything else is drawn. It starts from and leaves behind the
/// state the scene renderer hands its overlays, without asking GL for it.
class UiRenderer {
public:
    explicit UiRenderer(UiRendererSettings settings = {});
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    /// Makes the GL objects; call with the context current, of that flavour. Pictures go up
    /// through `resources`, the cache the scene's textures use too (it must outlive the
    /// renderer's use). False (logged) when the shader cannot be built; Draw then does nothing.
    bool Initialise(GlFlavour flavour, GpuResources& resources);
    /// The faces the first Initialise reads (in place of the settings' own).
    void UseFont(const interface::FontAtlasSettings& font) { mSettings.font = font; }
    /// Draws every active widget of the scene, in hierarchy order, for a framebuffer of that size.
    /// Starts the frame's counters.
    void Draw(const engine::Scene& scene, int framebufferWidth, int framebufferHeight);
    /// Draws lines of text over everything (the stats overlay); counted into this frame.
    void DrawTextLines(std::span<const UiTextLine> lines, int framebufferWidth, int framebufferHeight);
    /// Deletes the GL objects; call with the context current.
    void Release();

    const UiFrameStats& Stats() const { return mStats; }

private:
    /// The widgets and the overlay lines drawn over them each keep their own vertex buffer, so
    /// neither overwrites the other's and each goes up only when its quads change.
    struct Layer {
        unsigned vertexArray = 0;
        unsigned vertexBuffer = 0;
        std::vector<interface::UiVertex> sent;  // what the buffer holds
        std::uint64_t capacity = 0;
    };

    void Submit(Layer& layer, int framebufferWidth, int framebufferHeight);
    void EnsureIndices(int quads);

    UiRendererSettings mSettings;
    interface::FontAtlas mAtlas;
    std::unique_ptr<interface::WidgetPainter> mPainter;
    interface::UiBatcher mBatcher;
    UiShader mShader;
    GpuResources* mResources = nullptr;
    // Pictures are sampled at their own size and clamped at their edges, whatever the scene's
    // copies of the same pictures use (mipmaps, repeat).
    unsigned mPictureSampler = 0;
    UiFrameStats mStats;
    Layer mWidgets;
    Layer mLines;
    unsigned mIndexBuffer = 0;
    unsigned mAtlasTexture = 0;
    int mIndexQuads = 0;
    std::uint64_t mAtlasBytes = 0;
    /// Bytes sent at initialisation, reported with the first frame.
    std::uint64_t mPendingUpload = 0;
    bool mReady = false;
};

}  // namespace platform::gpu
