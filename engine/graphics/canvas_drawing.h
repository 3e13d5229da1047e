#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/graphics/material.h"
#include "engine/graphics/rect.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/texture2d.h"

namespace engine {

/// Pixel-space drawing into a canvas, from construction (begin) to End or destruction (end).
/// The pixel projection has x from 0 at the left edge to its width at the right edge and y from
/// 0 at the top edge to its height at the bottom edge; by default it is the target's own size,
/// one unit per pixel. A draw covers the target pixels whose centres lie inside its rectangle;
/// what falls outside the target is clipped. Drawings of different targets may nest freely.
class CanvasDrawing {
public:
    /// Begins drawing into `target` with a projection of the target's size.
    explicit CanvasDrawing(RenderTexture& target);
    /// Begins with a projection of projectionWidth × projectionHeight units over the target.
    /// Sizes that are not positive and finite fall back to the target's size, with an error logged.
    CanvasDrawing(RenderTexture& target, float projectionWidth, float projectionHeight);
    ~CanvasDrawing();
    CanvasDrawing(const CanvasDrawing&) = delete;
    CanvasDrawing& operator=(const CanvasDrawing&) = delete;

    /// Ends drawing; later draws log an error and draw nothing.
    void End();
    bool IsDrawing() const { return mTarget != nullptr; }

    /// Draws `source` stretched over `rect` plainly: covered texels take the source's values
    /// (8-bit sources as 0..1). Not turned, whatever a brush's "_Rotation" says.
    void DrawTexture(const Rect& rect, const Texture& source);
    /// Draws `source` stretched over `rect` through every canvas pass of the material's shader,
    /// in order, each pass seeing what the previous one drew. The graphic is turned about the
    /// rect's centre by the material's "_Rotation" in degrees (positive turns its top toward the
    /// canvas's right edge); points turned outside the graphic leave the canvas to the brush as
    /// transparent black. A material without a canvas pass logs an error and draws nothing.
    void DrawTexture(const Rect& rect, const Texture& source, const Material& material);

    /// Full-target copy: `source` stretched over the whole of `target`, replacing its texels.
    /// False, with an error logged, only when nothing could be copied.
    static bool Copy(const Texture& source, RenderTexture& target);
    /// Read-back of the whole canvas into an image of the same size: each channel clamped to
    /// 0..1 (NaN as 0), times 255, rounded. False, with an error logged, when the sizes differ.
    static bool ReadPixels(const RenderTexture& source, Texture2D& image);
    /// Read-back into a new image; null, with an error logged, when the image cannot be made.
    static std::shared_ptr<Texture2D> ReadBack(const RenderTexture& source);

    /// Canvas pixel point of texture coordinates (u to the right, v upward):
    /// (u × width, height − v × height).
    static glm::vec2 UvToPixel(glm::vec2 uv, const Texture& texture);

private:
    Rect ToTarget(const Rect& rect) const;

    RenderTexture* mTarget;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
};

}  // namespace engine
