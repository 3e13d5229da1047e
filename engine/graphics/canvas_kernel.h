#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/graphics/rect.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/row_pool.h"
#include "engine/graphics/shader_pass.h"
#include "engine/graphics/texel4.h"
#include "engine/graphics/texture2d.h"

// The inner loops of canvas drawing. A brush is a type with
//     struct Params { ... };
//     static Params Prepare(const Material& material);   // once per draw
//     static Texel4 Apply(Texel4 canvas, Texel4 sample, const Params& params);  // per pixel
// and MakeBrushPass<Brush>() instantiates the loops for it: the per-pixel function is inlined,
// the source's texel format is chosen once per draw, rows are shared by the row pool.

namespace engine {

class Material;

/// What one canvas pass draws: `source` stretched over `rect` (target pixels) of `target`,
/// turned by `rotationDegrees` about the rect's centre (positive turns the top of the graphic
/// toward the right edge of the canvas).
struct CanvasPassContext {
    RenderTexture* target = nullptr;
    const Texture* source = nullptr;
    const Material* material = nullptr;
    Rect rect;
    float rotationDegrees = 0.0f;
};

namespace canvas_kernel {

/// Target pixels a rect covers: those whose centre lies in [x, x + w) × [y, y + h), clipped to
/// the target. So a rect at 437 of width 150 covers pixels 437 to 586.
struct PixelRange {
    int x0 = 0;
    int x1 = 0;
    int y0 = 0;
    int y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

inline PixelRange Cover(const Rect& r, int width, int height) {
    PixelRange out;
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height) ||
        !(r.width > 0.0f) || !(r.height > 0.0f)) {
        return out;
    }
    auto first = [](double edge, int limit) {
        return static_cast<int>(std::clamp(std::ceil(edge - 0.5), 0.0, static_cast<double>(limit)));
    };
    out.x0 = first(r.x, width);
    out.x1 = first(static_cast<double>(r.x) + r.width, width);
    out.y0 = first(r.y, height);
    out.y1 = first(static_cast<double>(r.y) + r.height, height);
    return out;
}

/// 8-bit source; samples are interpolated as 0..255 and divided once (a division, not a
/// multiplication by 1/255, so a texel reads exactly as Color32::ToColor gives it).
struct ImageSampler {
    explicit ImageSampler(const Texture2D& t)
        : pixels(t.Pixels().data()), width(t.Width()), height(t.Height()) {}
    static constexpr float kDivisor = 255.0f;
    Texel4 Fetch(int x, int y) const {
        return texel::FromBytes(pixels[static_cast<std::size_t>(y) * width + x]);
    }
    const Color32* pixels;
    int width;
    int height;
};

/// Float source (a canvas drawn into another).
struct CanvasSampler {
    explicit CanvasSampler(const RenderTexture& t) : data(t.Row(0)), width(t.Width()), height(t.Height()) {}
    static constexpr float kDivisor = 1.0f;
    Texel4 Fetch(int x, int y) const {
        return texel::Load(data + (static_cast<std::size_t>(y) * width + x) * 4);
    }
    const float* data;
    int width;
    int height;
};

/// The two source texels along one axis and the weight of the second, clamped to the edge.
struct Tap {
    int i0 = 0;
    int i1 = 0;
    float f = 0.0f;
};

/// `s`: position in source texels, texel centres at integers.
inline Tap MakeTap(float s, int size) {
    const float fl = std::floor(s);
    if (!(fl >= 0.0f)) {
        return {0, 0, 0.0f};
    }
    if (fl >= static_cast<float>(size - 1)) {
        return {size - 1, size - 1, 0.0f};
    }
    const int i = static_cast<int>(fl);
    return {i, i + 1, s - fl};
}

template <class Sampler>
Texel4 Bilinear(const Sampler& src, const Tap& tx, const Tap& ty) {
    const Texel4 top = texel::Lerp(src.Fetch(tx.i0, ty.i0), src.Fetch(tx.i1, ty.i0), tx.f);
    if (ty.f == 0.0f) {
        return top / Sampler::kDivisor;
    }
    const Texel4 bottom = texel::Lerp(src.Fetch(tx.i0, ty.i1), src.Fetch(tx.i1, ty.i1), tx.f);
    return texel::Lerp(top, bottom, ty.f) / Sampler::kDivisor;
}

/// Sine and cosine of a clockwise turn; quarter turns are exact so turned stamps stay on texels.
struct Turn {
    bool none = true;
    float cos = 1.0f;
    float sin = 0.0f;
};

inline Turn MakeTurn(float degrees) {
    double a = std::isfinite(degrees) ? std::fmod(static_cast<double>(degrees), 360.0) : 0.0;
    if (a < 0.0) {
        a += 360.0;
    }
    if (a == 0.0 || a == 360.0) {
        return {};
    }
    if (a == 90.0) {
        return {false, 0.0f, 1.0f};
    }
    if (a == 180.0) {
        return {false, -1.0f, 0.0f};
    }
    if (a == 270.0) {
        return {false, 0.0f, -1.0f};
    }
    const double r = a * 3.14159265358979323846 / 180.0;
    return {false, static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r))};
}

/// Draws `src` stretched over `rect` of `target`, each covered texel becoming op(texel, sample).
template <class Sampler, class Op>
void Draw(RenderTexture& target, const Rect& rect, const Sampler& src, float rotationDegrees, const Op& op) {
    const PixelRange range = Cover(rect, target.Width(), target.Height());
    if (range.Empty()) {
        return;
    }
    const int columns = range.x1 - range.x0;
    RowPool& pool = RowPool::Shared();
    const Turn turn = MakeTurn(rotationDegrees);

    if (!turn.none) {
        // Turned: each target pixel looks up its own point of the graphic; points that the
        // turn carries outside the graphic's square sample transparent black.
        const float cx = rect.x + rect.width * 0.5f;
        const float cy = rect.y + rect.height * 0.5f;
        const float invW = 1.0f / rect.width;
        const float invH = 1.0f / rect.height;
        const float uStep = turn.cos * invW;
        const float vStep = -turn.sin * invH;
        pool.For(range.y0, range.y1, columns, [&](int yb, int ye) {
            for (int y = yb; y < ye; ++y) {
                float* row = target.Row(y);
                const float dy = static_cast<float>(y) + 0.5f - cy;
                const float dx0 = static_cast<float>(range.x0) + 0.5f - cx;
                const float u0 = (dx0 * turn.cos + dy * turn.sin) * invW + 0.5f;
                const float v0 = (dy * turn.cos - dx0 * turn.sin) * invH + 0.5f;
                for (int x = range.x0; x < range.x1; ++x) {
                    const float i = static_cast<float>(x - range.x0);
                    const float u = u0 + i * uStep;
                    const float v = v0 + i * vStep;
                    Texel4 sample = texel::Splat(0.0f);
                    if (u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f) {
                        sample = Bilinear(src, MakeTap(u * src.width - 0.5f, src.width),
                                          MakeTap(v * src.height - 0.5f, src.height));
                    }
                    float* p = row + x * 4;
                    texel::Store(p, op(texel::Load(p), sample));
                }
            }
        });
        target.MarkChanged();
        return;
    }

    const double scaleX = src.width / static_cast<double>(rect.width);
    const double scaleY = src.height / static_cast<double>(rect.height);
    const bool exact =
        scaleX == 1.0 && scaleY == 1.0 && rect.x == std::floor(rect.x) && rect.y == std::floor(rect.y);
    if (exact) {
        // One source texel per target texel: no interpolation.
        const int offX = static_cast<int>(rect.x);
        const int offY = static_cast<int>(rect.y);
        pool.For(range.y0, range.y1, columns, [&](int yb, int ye) {
            for (int y = yb; y < ye; ++y) {
                float* row = target.Row(y);
                const int sy = y - offY;
                for (int x = range.x0; x < range.x1; ++x) {
                    float* p = row + x * 4;
                    texel::Store(p, op(texel::Load(p), src.Fetch(x - offX, sy) / Sampler::kDivisor));
                }
            }
        });
        target.MarkChanged();
        return;
    }

    std::vector<Tap> taps(static_cast<std::size_t>(columns));
    for (int x = range.x0; x < range.x1; ++x) {
        taps[x - range.x0] = MakeTap(static_cast<float>((x + 0.5 - rect.x) * scaleX - 0.5), src.width);
    }
    pool.For(range.y0, range.y1, columns, [&](int yb, int ye) {
        for (int y = yb; y < ye; ++y) {
            float* row = target.Row(y) + range.x0 * 4;
            const Tap ty = MakeTap(static_cast<float>((y + 0.5 - rect.y) * scaleY - 0.5), src.height);
            for (int i = 0; i < columns; ++i) {
                float* p = row + i * 4;
                texel::Store(p, op(texel::Load(p), Bilinear(src, taps[i], ty)));
            }
        }
    });
    target.MarkChanged();
}

/// As Draw, with the sampler chosen from the source's texel format.
template <class Op>
void DrawSource(RenderTexture& target, const Rect& rect, const Texture& source, float rotationDegrees,
                const Op& op) {
    if (source.Kind() == TextureKind::Image) {
        Draw(target, rect, ImageSampler(static_cast<const Texture2D&>(source)), rotationDegrees, op);
    } else {
        Draw(target, rect, CanvasSampler(static_cast<const RenderTexture&>(source)), rotationDegrees, op);
    }
}

template <class Brush>
void RunBrushPass(const CanvasPassContext& ctx) {
    const typename Brush::Params params = Brush::Prepare(*ctx.material);
    DrawSource(*ctx.target, ctx.rect, *ctx.source, ctx.rotationDegrees,
               [&params](Texel4 canvas, Texel4 sample) { return Brush::Apply(canvas, sample, params); });
}

}  // namespace canvas_kernel

/// A shader pass that draws into a canvas with `Brush`'s per-pixel function.
template <class Brush>
ShaderPass MakeBrushPass(std::string name) {
    return ShaderPass{std::move(name), &canvas_kernel::RunBrushPass<Brush>};
}

}  // namespace engine
