/*
 * Draws textures into a canvas, either plainly or through a material's brush passes, and copies
 * whole canvases to other canvases or to images. A draw scales its rectangle from projection units
 * to target pixels, swaps in a copy when source and target are the same canvas, and leaves the
 * per-pixel work to the kernel or to the shader's passes. The static functions need no drawing in
 * progress. Code here that touches raw texels settles the canvases first, while the kernel settles
 * those it is given.
 */
#include "engine/graphics/canvas_drawing.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/graphics/canvas_kernel.h"
#include "engine/log/log.h"

namespace engine {
namespace {

/// A canvas cannot be read while it is being drawn over (rows go to several threads), so a
/// canvas drawn into itself is drawn from a copy.
/// Returns false, with an error logged, when that copy cannot be made.
bool SeparateSource(const Texture& source, const RenderTexture& target,
                    std::shared_ptr<RenderTexture>& copy) {
    // True with copy left empty tells the caller to read the source itself.
    if (&source != &target) {
        return true;
    }
    target.SettleAll();
    copy = RenderTexture::Create(target.Width(), target.Height(), target.Format());
    if (!copy) {
        Log::Error("CanvasDrawing: no memory to draw a canvas into itself; nothing drawn");
        return false;
    }
    std::memcpy(copy->RawTexels(0, 0), target.RawTexels(0, 0),
                RenderTexture::BytesFor(target.Width(), target.Height(), target.Format()));
    return true;
}

}  // namespace

CanvasDrawing::CanvasDrawing(RenderTexture& target) : mTarget(&target) {}

CanvasDrawing::CanvasDrawing(RenderTexture& target, float projectionWidth, float projectionHeight)
    : mTarget(&target) {
    // Written as !(x > 0) so that NaN is rejected too; the scales then keep their default of 1,
    // which is the target's own size.
    if (!(projectionWidth > 0.0f) || !(projectionHeight > 0.0f) || !std::isfinite(projectionWidth) ||
        !std::isfinite(projectionHeight)) {
        Log::Error("CanvasDrawing: pixel projection " + std::to_string(projectionWidth) + "x" +
                   std::to_string(projectionHeight) + " is not a size; the canvas size is used");
        return;
    }
    // A target 1024 wide under a projection 512 wide gives a scale of 2, so a rect at x 10 of
    // width 20 covers pixels 20 to 59.
    mScaleX = target.Width() / projectionWidth;
    mScaleY = target.Height() / projectionHeight;
}

CanvasDrawing::~CanvasDrawing() {
    End();
}

// Only the pointer is cleared, so a second call, such as the destructor's after an explicit End,
// changes nothing.
void CanvasDrawing::End() {
    mTarget = nullptr;
}

Rect CanvasDrawing::ToTarget(const Rect& rect) const {
    return {rect.x * mScaleX, rect.y * mScaleY, rect.width * mScaleX, rect.height * mScaleY};
}

void CanvasDrawing::DrawTexture(const Rect& rect, const Texture& source) {
    if (mTarget == nullptr) {
        Log::Error("CanvasDrawing: draw after the drawing ended; nothing drawn");
        return;
    }
    std::shared_ptr<RenderTexture> copy;
    if (!SeparateSource(source, *mTarget, copy)) {
        return;
    }
    const Texture& from = copy ? static_cast<const Texture&>(*copy) : source;
    canvas_kernel::DrawSource(*mTarget, ToTarget(rect), from, 0.0f, canvas_kernel::Overwrite{});
}

void CanvasDrawing::DrawTexture(const Rect& rect, const Texture& source, const Material& material) {
    if (mTarget == nullptr) {
        Log::Error("CanvasDrawing: draw after the drawing ended; nothing drawn");
        return;
    }
    const Shader* shader = material.GetShader();
    if (shader == nullptr || !shader->IsBrush()) {
        Log::Error("CanvasDrawing: material \"" + material.Name() + "\" (shader \"" +
                   (shader ? shader->Name() : std::string("none")) + "\") has no canvas pass; nothing drawn");
        return;
    }
    // One copy serves all passes: when a canvas is drawn into itself, each later pass is still
    // given the picture from before the first pass as its source, though the target has changed.
    std::shared_ptr<RenderTexture> copy;
    if (!SeparateSource(source, *mTarget, copy)) {
        return;
    }
    CanvasPassContext ctx;
    ctx.target = mTarget;
    ctx.source = copy ? copy.get() : &source;
    ctx.material = &material;
    ctx.rect = ToTarget(rect);
    ctx.rotationDegrees = material.GetFloat("_Rotation");
    for (const ShaderPass& pass : shader->Passes()) {
        if (pass.drawIntoCanvas != nullptr) {
            pass.drawIntoCanvas(ctx);
        }
    }
}

bool CanvasDrawing::Copy(const Texture& source, RenderTexture& target) {
    if (&source == &target) {
        return true;
    }
    // The kind is tested first because the cast to RenderTexture is valid only for a canvas. Equal
    // size and format let rows be copied byte for byte; otherwise the kernel stretches or
    // converts.
    if (source.Kind() == TextureKind::Canvas && source.Width() == target.Width() &&
        source.Height() == target.Height() &&
        static_cast<const RenderTexture&>(source).Format() == target.Format()) {
        const auto& from = static_cast<const RenderTexture&>(source);
        from.SettleAll();
        target.SettleAll();
        const std::size_t rowBytes = static_cast<std::size_t>(target.Width()) * target.TexelBytes();
        RowPool::Shared().For(0, target.Height(), target.Width(), [&](int yb, int ye) {
            // One memcpy covers rows yb to ye - 1, which relies on rows lying back to back with no
            // padding.
            std::memcpy(target.RawTexels(0, yb), from.RawTexels(0, yb), rowBytes * (ye - yb));
        });
        // The kernel marks what it draws; this path bypasses it and has to do so itself.
        target.MarkChangedRect({0, 0, target.Width(), target.Height()});
        return true;
    }
    const Rect all{0.0f, 0.0f, static_cast<float>(target.Width()), static_cast<float>(target.Height())};
    canvas_kernel::DrawSource(target, all, source, 0.0f, canvas_kernel::Overwrite{});
    return true;
}

bool CanvasDrawing::ReadPixels(const RenderTexture& source, Texture2D& image) {
    if (source.Width() != image.Width() || source.Height() != image.Height()) {
        Log::Error("CanvasDrawing: cannot read a " + std::to_string(source.Width()) + "x" +
                   std::to_string(source.Height()) + " canvas into a " + std::to_string(image.Width()) + "x" +
                   std::to_string(image.Height()) + " image");
        return false;
    }
    source.SettleAll();
    Color32* out = image.Pixels().data();
    const int width = source.Width();
    // An Unorm8 canvas already holds its texels in Color32 layout, so the whole picture is copied
    // at once; float texels are converted one by one below.
    if (source.Format() == CanvasFormat::Unorm8) {
        std::memcpy(out, source.ByteRow(0),
                    static_cast<std::size_t>(width) * source.Height() * sizeof(Color32));
        return true;
    }
    RowPool::Shared().For(0, source.Height(), width, [&](int yb, int ye) {
        for (int y = yb; y < ye; ++y) {
            const float* in = source.Row(y);
            Color32* row = out + static_cast<std::size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                row[x] = texel::ToBytes(texel::Load(in + x * 4));
            }
        }
    });
    return true;
}

std::shared_ptr<Texture2D> CanvasDrawing::ReadBack(const RenderTexture& source) {
    auto image = Texture2D::Create(source.Width(), source.Height());
    if (!image || !ReadPixels(source, *image)) {
        return nullptr;
    }
    return image;
}

glm::vec2 CanvasDrawing::UvToPixel(glm::vec2 uv, const Texture& texture) {
    const float w = static_cast<float>(texture.Width());
    const float h = static_cast<float>(texture.Height());
    // v is flipped because pixel y grows downward: on a 256x128 texture, uv (0.25, 0.75) becomes
    // (64, 128 - 96) = (64, 32).
    return {uv.x * w, h - uv.y * h};
}

}  // namespace engine
