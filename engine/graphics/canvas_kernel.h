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

/// 8-bit source; samples are interpolated as 0..255 and scaled once, by the same factor as
/// Color32::ToColor, so a texel copied 1:1 reads exactly as ToColor gives it.
struct ImageSampler {
    explicit ImageSampler(const Texture2D& t)
        : pixels(t.Pixels().data()), width(t.Width()), height(t.Height()) {}
    static constexpr float kScale = Color32::kToFloat;
    const Color32* Row(int y) const { return pixels + static_cast<std::size_t>(y) * width; }
    static Texel4 At(const Color32* row, int x) { return texel::FromBytes(row[x]); }
    const Color32* pixels;
    int width;
    int height;
};

/// Float source (a canvas drawn into another).
struct CanvasSampler {
    explicit CanvasSampler(const RenderTexture& t) : data(t.Row(0)), width(t.Width()), height(t.Height()) {}
    static constexpr float kScale = 1.0f;
    const float* Row(int y) const { return data + static_cast<std::size_t>(y) * width * 4; }
    static Texel4 At(const float* row, int x) { return texel::Load(row + x * 4); }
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
[[gnu::always_inline]] inline Texel4 Bilinear(const Sampler& src, const Tap& tx, const Tap& ty) {
    const auto* upper = src.Row(ty.i0);
    const Texel4 top = texel::Lerp(Sampler::At(upper, tx.i0), Sampler::At(upper, tx.i1), tx.f);
    if (ty.f == 0.0f) {
        return top * Sampler::kScale;
    }
    const auto* lower = src.Row(ty.i1);
    const Texel4 bottom = texel::Lerp(Sampler::At(lower, tx.i0), Sampler::At(lower, tx.i1), tx.f);
    return texel::Lerp(top, bottom, ty.f) * Sampler::kScale;
}

/// As MakeTap for a position known to lie in [-0.5, size - 0.5): no floor() call (a library
/// call on baseline x86-64) and no branch but the rare edge ones.
[[gnu::always_inline]] inline Tap MakeInsideTap(float s, int size) {
    const int i = static_cast<int>(s + 1.0f) - 1;  // floor, as s + 1 > 0
    if (i < 0) {
        return {0, 0, 0.0f};
    }
    if (i >= size - 1) {
        return {size - 1, size - 1, 0.0f};
    }
    return {i, i + 1, s - static_cast<float>(i)};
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

// Row loops. Everything they use arrives by value, so it stays in registers while texels are
// stored (a reference would have to be re-read after every store to the canvas).

/// Where the rows of the target start: texel (x, y) is at base + y * stride + x * 4.
struct TargetRows {
    float* base;
    std::size_t stride;
    float* Texel(int x, int y) const { return base + static_cast<std::size_t>(y) * stride + x * 4; }
};

/// One source texel per target texel: no interpolation.
template <class Sampler, class Op>
void ExactRows(TargetRows rows, PixelRange range, int offX, int offY, Sampler src, Op op, int yb, int ye) {
    for (int y = yb; y < ye; ++y) {
        float* p = rows.Texel(range.x0, y);
        const auto* from = src.Row(y - offY);
        for (int x = range.x0; x < range.x1; ++x, p += 4) {
            texel::Store(p, op(texel::Load(p), Sampler::At(from, x - offX) * Sampler::kScale));
        }
    }
}

/// Axis-aligned stretch: column taps are computed once per draw, the row tap once per row.
template <class Sampler, class Op>
void StretchedRows(TargetRows rows, PixelRange range, const Tap* taps, double rectY, double scaleY,
                   Sampler src, Op op, int yb, int ye) {
    const int columns = range.x1 - range.x0;
    for (int y = yb; y < ye; ++y) {
        float* p = rows.Texel(range.x0, y);
        const Tap ty = MakeTap(static_cast<float>((y + 0.5 - rectY) * scaleY - 0.5), src.height);
        for (int i = 0; i < columns; ++i, p += 4) {
            texel::Store(p, op(texel::Load(p), Bilinear(src, taps[i], ty)));
        }
    }
}

/// Geometry of a turned draw in normalised graphic coordinates (0..1 across the rect).
struct TurnedFrame {
    float cx, cy;      // rect centre, target pixels
    float cos, sin;    // the turn
    float invW, invH;  // 1 / rect size
};

/// Turned: each target pixel looks up its own point of the graphic; points that the turn carries
/// outside the graphic's square sample transparent black.
template <class Sampler, class Op>
void TurnedRows(TargetRows rows, PixelRange range, TurnedFrame f, Sampler src, Op op, int yb, int ye) {
    // Positions in source texels (centres at integers), stepped along the row.
    const float w = static_cast<float>(src.width);
    const float h = static_cast<float>(src.height);
    const float xStep = f.cos * f.invW * w;
    const float yStep = -f.sin * f.invH * h;
    const float dx0 = static_cast<float>(range.x0) + 0.5f - f.cx;
    for (int y = yb; y < ye; ++y) {
        float* p = rows.Texel(range.x0, y);
        const float dy = static_cast<float>(y) + 0.5f - f.cy;
        // Across the graphic and down it (its top row is at 0).
        const float sx0 = ((dx0 * f.cos + dy * f.sin) * f.invW + 0.5f) * w - 0.5f;
        const float sy0 = ((dy * f.cos - dx0 * f.sin) * f.invH + 0.5f) * h - 0.5f;
        for (int x = range.x0; x < range.x1; ++x, p += 4) {
            const float i = static_cast<float>(x - range.x0);
            const float sx = sx0 + i * xStep;
            const float sy = sy0 + i * yStep;
            Texel4 sample = texel::Splat(0.0f);
            if (sx >= -0.5f && sx < w - 0.5f && sy >= -0.5f && sy < h - 0.5f) {
                sample = Bilinear(src, MakeInsideTap(sx, src.width), MakeInsideTap(sy, src.height));
            }
            texel::Store(p, op(texel::Load(p), sample));
        }
    }
}

/// Draws `src` stretched over `rect` of `target`, each covered texel becoming op(texel, sample).
template <class Sampler, class Op>
void Draw(RenderTexture& target, const Rect& rect, const Sampler& src, float rotationDegrees, const Op& op) {
    const PixelRange range = Cover(rect, target.Width(), target.Height());
    if (range.Empty()) {
        return;
    }
    const int columns = range.x1 - range.x0;
    const TargetRows rows{target.Row(0), static_cast<std::size_t>(target.Width()) * 4};
    RowPool& pool = RowPool::Shared();
    const Turn turn = MakeTurn(rotationDegrees);

    if (!turn.none) {
        const TurnedFrame frame{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f, turn.cos, turn.sin,
                                1.0f / rect.width,          1.0f / rect.height};
        pool.For(range.y0, range.y1, columns,
                 [=](int yb, int ye) { TurnedRows(rows, range, frame, src, op, yb, ye); });
    } else {
        const double scaleX = src.width / static_cast<double>(rect.width);
        const double scaleY = src.height / static_cast<double>(rect.height);
        if (scaleX == 1.0 && scaleY == 1.0 && rect.x == std::floor(rect.x) && rect.y == std::floor(rect.y)) {
            const int offX = static_cast<int>(rect.x);
            const int offY = static_cast<int>(rect.y);
            pool.For(range.y0, range.y1, columns,
                     [=](int yb, int ye) { ExactRows(rows, range, offX, offY, src, op, yb, ye); });
        } else {
            std::vector<Tap> taps(static_cast<std::size_t>(columns));
            for (int x = range.x0; x < range.x1; ++x) {
                taps[x - range.x0] =
                    MakeTap(static_cast<float>((x + 0.5 - rect.x) * scaleX - 0.5), src.width);
            }
            const Tap* tapData = taps.data();
            const double rectY = rect.y;
            pool.For(range.y0, range.y1, columns, [=](int yb, int ye) {
                StretchedRows(rows, range, tapData, rectY, scaleY, src, op, yb, ye);
            });
        }
    }
    target.MarkChangedRect({range.x0, range.y0, range.x1, range.y1});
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
               [params](Texel4 canvas, Texel4 sample) { return Brush::Apply(canvas, sample, params); });
}

}  // namespace canvas_kernel

/// A shader pass that draws into a canvas with `Brush`'s per-pixel function.
template <class Brush>
ShaderPass MakeBrushPass(std::string name) {
    return ShaderPass{std::move(name), &canvas_kernel::RunBrushPass<Brush>};
}

}  // namespace engine
