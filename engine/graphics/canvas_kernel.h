#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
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
//     template <class Pack> struct Packed { explicit Packed(const Params&); ... };  // once per loop
//     template <class Pack> static Pack Apply(Pack canvas, Pack sample, const Packed<Pack>&);
// and MakeBrushPass<Brush>() instantiates the loops for it: the per-pixel function is inlined,
// the source's texel format is chosen once per draw, rows are shared by the row pool. Apply runs
// on texel packs (Texel4, and Texel8 on the AVX2 loops, see texel4.h); it must treat every texel
// of a pack alike.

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
    /// An Unorm8 canvas read as the picture it holds.
    explicit ImageSampler(const RenderTexture& t)
        : pixels(t.ByteRow(0)), width(t.Width()), height(t.Height()) {}
    using Element = Color32;
    static constexpr float kScale = Color32::kToFloat;
    /// Elements of one texel; a row holds width of them.
    static constexpr int kTexelElements = 1;
    /// Every texel reads as a finite number of at least +0.
    static constexpr bool kFinite = true;
    const Color32* Row(int y) const { return pixels + static_cast<std::size_t>(y) * width; }
    static Texel4 At(const Color32* row, int x) { return texel::FromBytes(row[x]); }
    /// The pack of texels from x on, as At gives them.
    template <class Pack>
    [[gnu::always_inline]] static Pack PackAt(const Color32* row, int x) {
        return texel::PackFromBytes<Pack>(row + x);
    }
    const Color32* pixels;
    int width;
    int height;
};

/// A source of four floats a texel.
struct FloatTexelSampler {
    using Element = float;
    static constexpr int kTexelElements = 4;
    const float* Row(int y) const { return data + static_cast<std::size_t>(y) * width * 4; }
    static Texel4 At(const float* row, int x) { return texel::Load(row + x * 4); }
    /// The pack of texels from x on.
    template <class Pack>
    [[gnu::always_inline]] static Pack PackAt(const float* row, int x) {
        return texel::LoadPack<Pack>(row + x * 4);
    }
    const float* data;
    int width;
    int height;
};

/// Float source (a canvas drawn into another).
struct CanvasSampler : FloatTexelSampler {
    explicit CanvasSampler(const RenderTexture& t) : FloatTexelSampler{t.Row(0), t.Width(), t.Height()} {}
    static constexpr float kScale = 1.0f;
    /// A canvas may hold any float, NaN and infinities included.
    static constexpr bool kFinite = false;
};

/// An 8-bit source read from its float copy (Texture2D::FloatTexels): the values ImageSampler
/// converts at every tap, converted once.
struct ConvertedImageSampler : FloatTexelSampler {
    static constexpr float kScale = ImageSampler::kScale;
    static constexpr bool kFinite = true;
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

// Row loops. Every loop is written once over a texel pack: Texel4 on every target (SSE2, NEON),
// Texel8 where the CPU has AVX2 (chosen at run time, see WideLanes). Each lane does the scalar
// operations in the scalar order (no fused multiply-add: the build has -ffp-contract=off), so both
// widths give the same bits.

/// Whether draws take the AVX2 loops: the CPU has them and AllowWideLanes has not switched them off.
bool WideLanes();
/// false keeps draws on the portable loops; true gives them back whatever the CPU offers. Tests and
/// benchmarks use it to run both paths on one machine.
void AllowWideLanes(bool allow);
/// A buffer of at least `floats` floats that belongs to the calling thread, kept between draws.
float* RowScratch(std::size_t floats);
/// As RowScratch, of 32-bit integers.
std::int32_t* RowIndexScratch(std::size_t count);

/// The sample replaces the texel.
struct Overwrite {
    /// The op for one pack width, its lanes made once per loop (nothing to make here).
    template <class Pack>
    [[gnu::always_inline]] Overwrite For() const {
        return *this;
    }
    template <class Pack>
    [[gnu::always_inline]] Pack operator()(Pack /*canvas*/, Pack sample) const {
        return sample;
    }
};

/// An op that takes Texel8 as well as Texel4 runs on the wide loops where the CPU has them.
template <class Op>
concept WideOp = requires(const Op& op, Texel8 v) {
    { op.template For<Texel8>()(v, v) } -> std::same_as<Texel8>;
};

/// An op made ready for a loop over `Pack`: its lanes for whole packs and for the single texels
/// that do not fill one.
template <class Op, class Pack>
struct BoundOp {
    [[gnu::always_inline]] explicit BoundOp(const Op& op)
        : pack(op.template For<Pack>()), single(op.template For<Texel4>()) {}
    template <class P>
    [[gnu::always_inline]] P operator()(P canvas, P sample) const {
        if constexpr (std::is_same_v<P, Texel4>) {
            return single(canvas, sample);
        } else {
            return pack(canvas, sample);
        }
    }
    decltype(std::declval<const Op&>().template For<Pack>()) pack;
    decltype(std::declval<const Op&>().template For<Texel4>()) single;
};

/// Where the rows of the target start: texel (x, y) is at base + (y - y0) * stride + (x - x0) * 4
/// (the origin is not 0 for a staged part of a target, see StagedRows).
struct TargetRows {
    float* base;
    std::size_t stride;
    int x0 = 0;
    int y0 = 0;
    float* Texel(int x, int y) const {
        return base + static_cast<std::size_t>(y - y0) * stride + static_cast<std::size_t>(x - x0) * 4;
    }
};

/// texels of a canvas row become op(texel, sample.At(i)), a pack at a time; the last texels that
/// do not fill a pack go one by one. `op` is a BoundOp for Pack.
template <class Pack, class Samples, class Op>
[[gnu::always_inline]] inline void BlendRow(float* p, int texels, Samples samples, Op op) {
    constexpr int n = texel::kTexelsIn<Pack>;
    int i = 0;
    for (; i + n <= texels; i += n) {
        texel::StorePack(p + 4 * i, op(texel::LoadPack<Pack>(p + 4 * i), samples.template At<Pack>(i)));
    }
    for (; i < texels; ++i) {
        texel::Store(p + 4 * i, op(texel::Load(p + 4 * i), samples.template At<Texel4>(i)));
    }
}

/// Samples of a 1:1 draw: the source row itself.
template <class Sampler>
struct SourceSamples {
    const typename Sampler::Element* row;
    int first;  // the source texel of the first target texel
    template <class Pack>
    [[gnu::always_inline]] Pack At(int i) const {
        return Sampler::template PackAt<Pack>(row, first + i) * Sampler::kScale;
    }
};

/// Samples on a source row, already lerped across (Bilinear's `top` with ty.f == 0).
struct RowSamples {
    const float* top;
    float scale;
    template <class Pack>
    [[gnu::always_inline]] Pack At(int i) const {
        return texel::LoadPack<Pack>(top + 4 * i) * scale;
    }
};

/// Samples between two source rows lerped across: Bilinear's `Lerp(top, bottom, ty.f)`.
struct BetweenRowSamples {
    const float* top;
    const float* bottom;
    float f;
    float scale;
    template <class Pack>
    [[gnu::always_inline]] Pack At(int i) const {
        return texel::Lerp(texel::LoadPack<Pack>(top + 4 * i), texel::LoadPack<Pack>(bottom + 4 * i), f) *
               scale;
    }
};

/// Transparent black: what a turned draw samples off its graphic.
struct ZeroSamples {
    template <class Pack>
    [[gnu::always_inline]] Pack At(int /*i*/) const {
        return texel::SplatPack<Pack>(0.0f);
    }
};

/// One source texel per target texel: no interpolation.
template <class Sampler, class Op>
struct ExactJob {
    TargetRows rows;
    PixelRange range;
    int offX, offY;
    Sampler src;
    Op op;

    template <class Pack>
    [[gnu::always_inline]] static void Rows(ExactJob job, int yb, int ye) {
        const int columns = job.range.x1 - job.range.x0;
        const BoundOp<Op, Pack> op(job.op);
        for (int y = yb; y < ye; ++y) {
            const SourceSamples<Sampler> samples{job.src.Row(y - job.offY), job.range.x0 - job.offX};
            BlendRow<Pack>(job.rows.Texel(job.range.x0, y), columns, samples, op);
        }
    }
};

/// The column taps of an axis-aligned stretch, made once per draw: for target column i the two
/// source texels and the weight of the second, that weight repeated in the four lanes of a texel.
struct ColumnTaps {
    const std::int32_t* first;
    const std::int32_t* second;
    const float* weights;  // four floats a column
};

/// Axis-aligned stretch: column taps are computed once per draw, the row tap once per row. Each
/// source row is lerped across at the column taps once and kept while the target rows that use
/// it are drawn (Bilinear's horizontal step, done once instead of once per target row); a target
/// row then only lerps between two kept rows.
template <class Sampler, class Op>
struct StretchedJob {
    TargetRows rows;
    PixelRange range;
    ColumnTaps taps;
    double rectY, scaleY;
    Sampler src;
    Op op;

    template <class Pack>
    [[gnu::always_inline]] static void Rows(StretchedJob job, int yb, int ye) {
        constexpr int n = texel::kTexelsIn<Pack>;
        const int columns = job.range.x1 - job.range.x0;
        const ColumnTaps taps = job.taps;
        const Sampler src = job.src;
        const BoundOp<Op, Pack> op(job.op);
        float* kept[2];
        kept[0] = RowScratch(static_cast<std::size_t>(columns) * 8);
        kept[1] = kept[0] + static_cast<std::size_t>(columns) * 4;
        int keptRow[2] = {-1, -1};
        // The kept copy of source row r, made if needed in the slot that does not hold `keep`.
        auto fetch = [&](int r, int keep) -> const float* {
            for (int k = 0; k < 2; ++k) {
                if (keptRow[k] == r) {
                    return kept[k];
                }
            }
            const int k = keptRow[0] == keep ? 1 : 0;
            const auto* from = src.Row(r);
            float* out = kept[k];
            int i = 0;
            for (; i + n <= columns; i += n) {
                const Pack left =
                    texel::Gather<Pack>([&](int t) { return Sampler::At(from, taps.first[i + t]); });
                const Pack right =
                    texel::Gather<Pack>([&](int t) { return Sampler::At(from, taps.second[i + t]); });
                texel::StorePack(out + 4 * i,
                                 texel::Lerp(left, right, texel::LoadPack<Pack>(taps.weights + 4 * i)));
            }
            for (; i < columns; ++i) {
                texel::Store(out + 4 * i,
                             texel::Lerp(Sampler::At(from, taps.first[i]), Sampler::At(from, taps.second[i]),
                                         texel::Load(taps.weights + 4 * i)));
            }
            keptRow[k] = r;
            return out;
        };
        for (int y = yb; y < ye; ++y) {
            float* p = job.rows.Texel(job.range.x0, y);
            const Tap ty = MakeTap(static_cast<float>((y + 0.5 - job.rectY) * job.scaleY - 0.5), src.height);
            const float* top = fetch(ty.i0, ty.i1);
            if (ty.f == 0.0f) {
                BlendRow<Pack>(p, columns, RowSamples{top, Sampler::kScale}, op);
            } else {
                const float* bottom = fetch(ty.i1, ty.i0);
                BlendRow<Pack>(p, columns, BetweenRowSamples{top, bottom, ty.f, Sampler::kScale}, op);
            }
        }
    }
};

/// Geometry of a turned draw in normalised graphic coordinates (0..1 across the rect).
struct TurnedFrame {
    float cx, cy;      // rect centre, target pixels
    float cos, sin;    // the turn
    float invW, invH;  // 1 / rect size
};

/// What a turned draw does at a pixel.
enum TurnedPixel : std::int32_t {
    kOffGraphic = 0,  ///< the point lies outside the graphic: transparent black
    kAtEdge = 1,      ///< on the graphic, a tap clamped to its edge: sampled the general way
    kInside = 2,      ///< all four taps inside the graphic, one texel and one row apart
};

/// Where the pixels of one pack of a turned row (a lane each, `first` the first) look up the
/// graphic, with Turned's test of whether the point lies on it and MakeInsideTap's taps, without a
/// branch: the kind of each pixel; for inside pixels the element offset of the top left tap and
/// the weights of the right and lower taps (MakeInsideTap's), four floats a pixel; the others are
/// sampled separately.
template <class Pack>
[[gnu::always_inline]] inline void PixelTaps(int first, float sx0, float sy0, float xStep, float yStep,
                                             int width, int height, int rowElements, int texelElements,
                                             std::int32_t* offset, float* fx, float* fy, std::int32_t* kind) {
    using Lanes = decltype(Pack{} < Pack{});
    const Lanes index = texel::LaneIndices<Lanes>() + first;
    const Pack i = __builtin_convertvector(index, Pack);
    const Pack sx = sx0 + i * xStep;
    const Pack sy = sy0 + i * yStep;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const Lanes on = (sx >= -0.5f) & (sx < w - 0.5f) & (sy >= -0.5f) & (sy < h - 0.5f);
    const Pack zero = texel::SplatPack<Pack>(0.0f);
    // Off the graphic the position may be anything; 0 there keeps the conversions defined.
    const Pack cx = texel::Select(on, sx, zero);
    const Pack cy = texel::Select(on, sy, zero);
    const Lanes ix = __builtin_convertvector(cx + 1.0f, Lanes) - 1;  // floor, as c + 1 > 0
    const Lanes iy = __builtin_convertvector(cy + 1.0f, Lanes) - 1;
    const Lanes inside = on & (ix >= 0) & (ix < width - 1) & (iy >= 0) & (iy < height - 1);
    const Lanes at = iy * rowElements + ix * texelElements;
    const Pack wx = cx - __builtin_convertvector(ix, Pack);
    const Pack wy = cy - __builtin_convertvector(iy, Pack);
    const Lanes k = (on & std::int32_t{kAtEdge}) + (inside & std::int32_t{kInside - kAtEdge});
    std::memcpy(offset, &at, sizeof at);
    texel::StoreSpread(fx, wx);
    texel::StoreSpread(fy, wy);
    std::memcpy(kind, &k, sizeof k);
}

/// The end of the run of equal values in `kind` that starts at `first`, at most `last`: eight at a
/// time where all eight are alike (runs are long: at most five to a row).
[[gnu::always_inline]] inline int RunEnd(const std::int32_t* kind, int first, int last) {
    typedef std::int32_t Eight __attribute__((vector_size(32), aligned(4)));
    const std::int32_t k = kind[first];
    int end = first + 1;
    for (; end + 8 <= last; end += 8) {
        const Eight same = *reinterpret_cast<const Eight*>(kind + end) == k;
        std::uint64_t words[4];
        std::memcpy(words, &same, sizeof words);
        if ((words[0] & words[1] & words[2] & words[3]) != ~std::uint64_t{0}) {
            break;
        }
    }
    while (end < last && kind[end] == k) {
        ++end;
    }
    return end;
}

/// Turned: each target pixel looks up its own point of the graphic; points that the turn carries
/// outside the graphic's square sample transparent black. A row is first classified (off the
/// graphic, at its edge, inside), then each run of one kind is drawn by its own loop: inside, the
/// four taps of a pixel are fixed offsets from one, and packs of pixels are sampled and blended
/// together.
template <class Sampler, class Op>
struct TurnedJob {
    TargetRows rows;
    PixelRange range;
    TurnedFrame f;
    Sampler src;
    Op op;

    /// Bilinear at inside pixels from their top left tap's offset and weights. A top row of zero
    /// weight stands alone, as in Bilinear; where every texel is finite and not -0 the lerp gives
    /// that top row exactly and needs no choice.
    template <class Pack>
    [[gnu::always_inline]] static Pack Inside(const typename Sampler::Element* upper,
                                              const typename Sampler::Element* lower, const std::int32_t* at,
                                              const float* fx, const float* fy) {
        constexpr int e = Sampler::kTexelElements;
        // `lower` is `upper` one row on, so every tap is a base, an index and a fixed offset.
        auto tap = [&](const typename Sampler::Element* row, int delta) {
            return texel::Gather<Pack>([&](int t) { return Sampler::At(row + at[t] + delta, 0); });
        };
        const Pack wx = texel::LoadPack<Pack>(fx);
        const Pack wy = texel::LoadPack<Pack>(fy);
        const Pack top = texel::Lerp(tap(upper, 0), tap(upper, e), wx);
        const Pack bottom = texel::Lerp(tap(lower, 0), tap(lower, e), wx);
        const Pack both = texel::Lerp(top, bottom, wy);
        if constexpr (Sampler::kFinite) {
            return both * Sampler::kScale;
        } else {
            return texel::Select(wy == 0.0f, top, both) * Sampler::kScale;
        }
    }

    template <class Pack>
    [[gnu::always_inline]] static void Rows(TurnedJob job, int yb, int ye) {
        constexpr int n = texel::kTexelsIn<Pack>;
        const TurnedFrame f = job.f;
        const Sampler src = job.src;
        const BoundOp<Op, Pack> op(job.op);
        const int columns = job.range.x1 - job.range.x0;
        // Per-pixel arrays padded to whole packs of positions (the padding is classified, never drawn).
        constexpr int kLanes = 4 * n;
        const std::size_t padded = static_cast<std::size_t>((columns + kLanes - 1) / kLanes * kLanes);
        float* weightX = RowScratch(padded * 8);
        float* weightY = weightX + padded * 4;
        std::int32_t* offset = RowIndexScratch(padded * 2);
        std::int32_t* kind = offset + padded;
        const auto* base = src.Row(0);
        const int rowElements = src.width * Sampler::kTexelElements;
        // Only inside pixels read below the first row, and only where the graphic has a second one.
        const auto* below = src.height > 1 ? src.Row(1) : base;
        // Positions in source texels (centres at integers), stepped along the row.
        const float w = static_cast<float>(src.width);
        const float h = static_cast<float>(src.height);
        const float xStep = f.cos * f.invW * w;
        const float yStep = -f.sin * f.invH * h;
        const float dx0 = static_cast<float>(job.range.x0) + 0.5f - f.cx;
        for (int y = yb; y < ye; ++y) {
            const float dy = static_cast<float>(y) + 0.5f - f.cy;
            // Across the graphic and down it (its top row is at 0).
            const float sx0 = ((dx0 * f.cos + dy * f.sin) * f.invW + 0.5f) * w - 0.5f;
            const float sy0 = ((dy * f.cos - dx0 * f.sin) * f.invH + 0.5f) * h - 0.5f;
            for (int x = 0; x < columns; x += kLanes) {
                PixelTaps<Pack>(x, sx0, sy0, xStep, yStep, src.width, src.height, rowElements,
                                Sampler::kTexelElements, offset + x, weightX + 4 * x, weightY + 4 * x,
                                kind + x);
            }
            float* p = job.rows.Texel(job.range.x0, y);
            for (int x = 0; x < columns;) {
                const std::int32_t k = kind[x];
                const int end = RunEnd(kind, x, columns);
                if (k == kOffGraphic) {
                    BlendRow<Pack>(p + 4 * x, end - x, ZeroSamples{}, op);
                } else if (k == kAtEdge) {
                    for (int i = x; i < end; ++i) {
                        const float at = static_cast<float>(i);
                        const Texel4 sample = Bilinear(src, MakeInsideTap(sx0 + at * xStep, src.width),
                                                       MakeInsideTap(sy0 + at * yStep, src.height));
                        texel::Store(p + 4 * i, op(texel::Load(p + 4 * i), sample));
                    }
                } else {
                    int i = x;
                    for (; i + n <= end; i += n) {
                        const Pack sample =
                            Inside<Pack>(base, below, offset + i, weightX + 4 * i, weightY + 4 * i);
                        texel::StorePack(p + 4 * i, op(texel::LoadPack<Pack>(p + 4 * i), sample));
                    }
                    for (; i < end; ++i) {
                        const Texel4 sample =
                            Inside<Texel4>(base, below, offset + i, weightX + 4 * i, weightY + 4 * i);
                        texel::Store(p + 4 * i, op(texel::Load(p + 4 * i), sample));
                    }
                }
                x = end;
            }
        }
    }
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define OFFROAD_CANVAS_WIDE_LANES 1
/// A job's rows compiled for AVX2; only called where WideLanes() says the CPU has it.
template <class Job>
__attribute__((target("avx2"))) void WideRows(Job job, int yb, int ye) {
    Job::template Rows<Texel8>(job, yb, ye);
}
#endif

/// A job's rows on the widest loops the CPU and the op allow.
template <class Job>
void JobRows(const Job& job, int yb, int ye) {
#if defined(OFFROAD_CANVAS_WIDE_LANES)
    if constexpr (WideOp<decltype(job.op)>) {
        if (WideLanes()) {
            WideRows(job, yb, ye);
            return;
        }
    }
#endif
    Job::template Rows<Texel4>(job, yb, ye);
}

/// A buffer of at least `floats` floats that belongs to the calling thread, apart from RowScratch
/// (which the jobs use while a staged part is out).
float* StageScratch(std::size_t floats);

/// A job's rows of a target that does not keep floats: a few rows at a time are read out as
/// floats, drawn by the same loops, and stored back in the target's format.
template <class Job>
void StagedRows(Job job, RenderTexture& target, PixelRange range, int yb, int ye) {
    constexpr int kStageRows = 8;
    const int columns = range.x1 - range.x0;
    const std::size_t rowFloats = static_cast<std::size_t>(columns) * 4;
    float* stage = StageScratch(rowFloats * kStageRows);
    for (int y = yb; y < ye; y += kStageRows) {
        const int end = std::min(ye, y + kStageRows);
        for (int r = y; r < end; ++r) {
            target.LoadTexels(range.x0, r, columns, stage + static_cast<std::size_t>(r - y) * rowFloats);
        }
        job.rows = TargetRows{stage, rowFloats, range.x0, y};
        JobRows(job, y, end);
        for (int r = y; r < end; ++r) {
            target.StoreTexels(range.x0, r, columns, stage + static_cast<std::size_t>(r - y) * rowFloats);
        }
    }
}

/// Shares a job's rows over the pool.
template <class Job>
void RunRows(const Job& job, PixelRange range, RenderTexture& target) {
    RowPool& pool = RowPool::Shared();
    const int columns = range.x1 - range.x0;
    if (target.Format() != CanvasFormat::Float32) {
        pool.For(range.y0, range.y1, columns,
                 [job, &target, range](int yb, int ye) { StagedRows(job, target, range, yb, ye); });
        return;
    }
    pool.For(range.y0, range.y1, columns, [job](int yb, int ye) { JobRows(job, yb, ye); });
}

/// Draws `src` stretched over `rect` of `target`, each covered texel becoming op(texel, sample).
template <class Sampler, class Op>
void Draw(RenderTexture& target, const Rect& rect, const Sampler& src, float rotationDegrees, const Op& op) {
    const PixelRange range = Cover(rect, target.Width(), target.Height());
    if (range.Empty()) {
        return;
    }
    target.Settle({range.x0, range.y0, range.x1, range.y1});
    const int columns = range.x1 - range.x0;
    const TargetRows rows{target.Row(0), static_cast<std::size_t>(target.Width()) * 4};  // null when staged
    const Turn turn = MakeTurn(rotationDegrees);

    if (!turn.none) {
        const TurnedFrame frame{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f, turn.cos, turn.sin,
                                1.0f / rect.width,          1.0f / rect.height};
        RunRows(TurnedJob<Sampler, Op>{rows, range, frame, src, op}, range, target);
    } else {
        const double scaleX = src.width / static_cast<double>(rect.width);
        const double scaleY = src.height / static_cast<double>(rect.height);
        if (scaleX == 1.0 && scaleY == 1.0 && rect.x == std::floor(rect.x) && rect.y == std::floor(rect.y)) {
            const int offX = static_cast<int>(rect.x);
            const int offY = static_cast<int>(rect.y);
            RunRows(ExactJob<Sampler, Op>{rows, range, offX, offY, src, op}, range, target);
        } else {
            std::vector<std::int32_t> first(static_cast<std::size_t>(columns));
            std::vector<std::int32_t> second(static_cast<std::size_t>(columns));
            std::vector<float> weights(static_cast<std::size_t>(columns) * 4);
            for (int x = range.x0; x < range.x1; ++x) {
                const Tap tx = MakeTap(static_cast<float>((x + 0.5 - rect.x) * scaleX - 0.5), src.width);
                const auto i = static_cast<std::size_t>(x - range.x0);
                first[i] = tx.i0;
                second[i] = tx.i1;
                std::fill_n(weights.begin() + static_cast<std::ptrdiff_t>(i * 4), 4, tx.f);
            }
            const ColumnTaps taps{first.data(), second.data(), weights.data()};
            RunRows(StretchedJob<Sampler, Op>{rows, range, taps, rect.y, scaleY, src, op}, range, target);
        }
    }
    target.MarkChangedRect({range.x0, range.y0, range.x1, range.y1});
}

/// Largest picture a draw reads from its float copy (four times the picture's bytes).
inline constexpr long kMaxConvertedTexels = 512 * 512;

/// As Draw, with the sampler chosen from the source's texel format.
template <class Op>
void DrawSource(RenderTexture& target, const Rect& rect, const Texture& source, float rotationDegrees,
                const Op& op) {
    if (source.Kind() == TextureKind::Image) {
        const auto& image = static_cast<const Texture2D&>(source);
        // Every texel is tapped several times (by neighbouring pixels, and four times a pixel when
        // turned), so a graphic is read as floats converted once.
        if (static_cast<long>(image.Width()) * image.Height() <= kMaxConvertedTexels) {
            const std::shared_ptr<const std::vector<float>> floats = image.FloatTexels();
            Draw(target, rect, ConvertedImageSampler{{floats->data(), image.Width(), image.Height()}},
                 rotationDegrees, op);
            return;
        }
        Draw(target, rect, ImageSampler(image), rotationDegrees, op);
    } else {
        const auto& canvas = static_cast<const RenderTexture&>(source);
        canvas.SettleAll();
        if (canvas.Format() == CanvasFormat::Unorm8) {
            Draw(target, rect, ImageSampler(canvas), rotationDegrees, op);
        } else {
            Draw(target, rect, CanvasSampler(canvas), rotationDegrees, op);
        }
    }
}

/// A brush's per-pixel function with its parameters in the lanes of `Pack`.
template <class Brush, class Pack>
struct PackedBrushOp {
    typename Brush::template Packed<Pack> lanes;
    [[gnu::always_inline]] Pack operator()(Pack canvas, Pack sample) const {
        return Brush::Apply(canvas, sample, lanes);
    }
};

/// A brush without packed parameters: its Apply takes them as they are.
template <class Brush, class Pack>
struct PlainBrushOp {
    typename Brush::Params params;
    [[gnu::always_inline]] Pack operator()(Pack canvas, Pack sample) const {
        return Brush::Apply(canvas, sample, params);
    }
};

/// A brush that keeps its parameters in the lanes of `Pack` and applies them from there. The
/// member type is asked for on its own first: clang 14 takes a missing type among a
/// requires-expression's parameters for a hard error, not for an unmet constraint.
template <class Brush, class Pack>
concept HasPacked = requires {
    typename Brush::template Packed<Pack>;
};
template <class Brush, class Pack>
concept AppliesPacked = HasPacked<Brush, Pack> &&
    requires(Pack v, const typename Brush::template Packed<Pack>& p) {
    Brush::Apply(v, v, p);
};

/// A brush's per-pixel function with its parameters, for every pack width the brush takes.
template <class Brush>
struct BrushOp {
    typename Brush::Params params;
    /// The op for one pack width, the parameters in its lanes where the brush packs them.
    template <class Pack>
    requires AppliesPacked<Brush, Pack>
    [[gnu::always_inline]] PackedBrushOp<Brush, Pack> For() const {
        return {typename Brush::template Packed<Pack>(params)};
    }
    template <class Pack>
    requires(!requires { typename Brush::template Packed<Pack>; }) &&
        requires(Pack v, const typename Brush::Params& p) {
        Brush::Apply(v, v, p);
    }
    [[gnu::always_inline]] PlainBrushOp<Brush, Pack> For() const { return {params}; }
};

template <class Brush>
void RunBrushPass(const CanvasPassContext& ctx) {
    DrawSource(*ctx.target, ctx.rect, *ctx.source, ctx.rotationDegrees,
               BrushOp<Brush>{Brush::Prepare(*ctx.material)});
}

}  // namespace canvas_kernel

/// A shader pass that draws into a canvas with `Brush`'s per-pixel function.
template <class Brush>
ShaderPass MakeBrushPass(std::string name) {
    return ShaderPass{std::move(name), &canvas_kernel::RunBrushPass<Brush>};
}

}  // namespace engine
