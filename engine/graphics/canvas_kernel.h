#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
// the source's texel format is chosen once per draw, rows are shared by the row pool. A brush
// whose Apply is a template over the pack (Texel4 or Texel8, see texel4.h) also runs on the
// AVX2 loops; it must treat every texel of a pack alike.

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
};

/// An 8-bit source read from its float copy (Texture2D::FloatTexels): the values ImageSampler
/// converts at every tap, converted once.
struct ConvertedImageSampler : FloatTexelSampler {
    static constexpr float kScale = ImageSampler::kScale;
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
    template <class Pack>
    [[gnu::always_inline]] Pack operator()(Pack /*canvas*/, Pack sample) const {
        return sample;
    }
};

/// An op that takes Texel8 as well as Texel4 runs on the wide loops where the CPU has them.
template <class Op>
concept WideOp = requires(const Op& op, Texel8 v) {
    { op(v, v) } -> std::same_as<Texel8>;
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
/// do not fill a pack go one by one.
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

/// Samples made beforehand, one texel each.
struct BufferSamples {
    const float* texels;
    template <class Pack>
    [[gnu::always_inline]] Pack At(int i) const {
        return texel::LoadPack<Pack>(texels + 4 * i);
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
        for (int y = yb; y < ye; ++y) {
            const SourceSamples<Sampler> samples{job.src.Row(y - job.offY), job.range.x0 - job.offX};
            BlendRow<Pack>(job.rows.Texel(job.range.x0, y), columns, samples, job.op);
        }
    }
};

/// Axis-aligned stretch: column taps are computed once per draw, the row tap once per row. Each
/// source row is lerped across at the column taps once and kept while the target rows that use
/// it are drawn (Bilinear's horizontal step, done once instead of once per target row); a target
/// row then only lerps between two kept rows.
template <class Sampler, class Op>
struct StretchedJob {
    TargetRows rows;
    PixelRange range;
    const Tap* taps;
    double rectY, scaleY;
    Sampler src;
    Op op;

    template <class Pack>
    [[gnu::always_inline]] static void Rows(StretchedJob job, int yb, int ye) {
        const int columns = job.range.x1 - job.range.x0;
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
            const auto* from = job.src.Row(r);
            float* out = kept[k];
            for (int i = 0; i < columns; ++i) {
                const Tap tx = job.taps[i];
                texel::Store(out + 4 * i,
                             texel::Lerp(Sampler::At(from, tx.i0), Sampler::At(from, tx.i1), tx.f));
            }
            keptRow[k] = r;
            return out;
        };
        for (int y = yb; y < ye; ++y) {
            float* p = job.rows.Texel(job.range.x0, y);
            const Tap ty =
                MakeTap(static_cast<float>((y + 0.5 - job.rectY) * job.scaleY - 0.5), job.src.height);
            const float* top = fetch(ty.i0, ty.i1);
            if (ty.f == 0.0f) {
                BlendRow<Pack>(p, columns, RowSamples{top, Sampler::kScale}, job.op);
            } else {
                const float* bottom = fetch(ty.i1, ty.i0);
                BlendRow<Pack>(p, columns, BetweenRowSamples{top, bottom, ty.f, Sampler::kScale}, job.op);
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

/// MakeInsideTap on one axis for one pack of positions (a lane each); lanes where `on` is clear
/// tap texel 0.
template <class Pack, class Lanes>
[[gnu::always_inline]] inline void AxisTaps(Pack s, Lanes on, int size, std::int32_t* i0, std::int32_t* i1,
                                            float* f) {
    const Pack zero = texel::SplatPack<Pack>(0.0f);
    const Pack c = texel::Select(on, s, zero);
    const Lanes i = __builtin_convertvector(c + 1.0f, Lanes) - 1;  // floor, as c + 1 > 0
    const Lanes low = i < 0;
    const Lanes high = i >= size - 1;
    const Lanes first = (i & ~low & ~high) | ((size - 1) & high);
    const Lanes second = ((i + 1) & ~low & ~high) | (first & (low | high));
    const Pack weight = texel::Select(low | high, zero, c - __builtin_convertvector(i, Pack));
    std::memcpy(i0, &first, sizeof first);
    std::memcpy(i1, &second, sizeof second);
    std::memcpy(f, &weight, sizeof weight);
}

/// MakeInsideTap on both axes for one pack of pixels (a lane each), with Turned's test of
/// whether the point lies on the graphic: the same values, without a branch.
template <class Pack>
[[gnu::always_inline]] inline void PixelTaps(const float* across, const float* down, int width, int height,
                                             std::int32_t* x0, std::int32_t* x1, std::int32_t* y0,
                                             std::int32_t* y1, float* fx, float* fy, std::int32_t* inside) {
    const Pack sx = texel::LoadPack<Pack>(across);
    const Pack sy = texel::LoadPack<Pack>(down);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const auto on = (sx >= -0.5f) & (sx < w - 0.5f) & (sy >= -0.5f) & (sy < h - 0.5f);
    AxisTaps(sx, on, width, x0, x1, fx);
    AxisTaps(sy, on, height, y0, y1, fy);
    std::memcpy(inside, &on, sizeof on);
}

/// Turned: each target pixel looks up its own point of the graphic; points that the turn carries
/// outside the graphic's square sample transparent black. A row's samples are made first, then
/// blended into the canvas a pack at a time.
template <class Sampler, class Op>
struct TurnedJob {
    TargetRows rows;
    PixelRange range;
    TurnedFrame f;
    Sampler src;
    Op op;

    template <class Pack>
    [[gnu::always_inline]] static void Rows(TurnedJob job, int yb, int ye) {
        const TurnedFrame f = job.f;
        const Sampler src = job.src;
        const int columns = job.range.x1 - job.range.x0;
        // Per-pixel arrays padded to whole packs (the padding is worked out but never drawn).
        constexpr int kLanes = 4 * texel::kTexelsIn<Pack>;
        const std::size_t n = static_cast<std::size_t>((columns + kLanes - 1) / kLanes * kLanes);
        float* samples = RowScratch(n * 8);
        float* across = samples + n * 4;
        float* down = across + n;
        float* weightX = down + n;
        float* weightY = weightX + n;
        // The four taps of each pixel and whether it lies on the graphic.
        std::int32_t* tapX0 = RowIndexScratch(n * 5);
        std::int32_t* tapX1 = tapX0 + n;
        std::int32_t* tapY0 = tapX1 + n;
        std::int32_t* tapY1 = tapY0 + n;
        std::int32_t* onGraphic = tapY1 + n;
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
            for (int x = 0; x < static_cast<int>(n); ++x) {
                const float i = static_cast<float>(x);
                across[x] = sx0 + i * xStep;
                down[x] = sy0 + i * yStep;
            }
            // The taps of MakeInsideTap on both axes, a pack of pixels at a time, without
            // branches; a pixel off the graphic taps texel 0 and is masked below.
            for (int x = 0; x < columns; x += kLanes) {
                PixelTaps<Pack>(across + x, down + x, src.width, src.height, tapX0 + x, tapX1 + x, tapY0 + x,
                                tapY1 + x, weightX + x, weightY + x, onGraphic + x);
            }
            // Bilinear on those taps: a top row of zero weight stands alone, as there.
            for (int x = 0; x < columns; ++x) {
                const auto* upper = src.Row(tapY0[x]);
                const auto* lower = src.Row(tapY1[x]);
                const Texel4 top =
                    texel::Lerp(Sampler::At(upper, tapX0[x]), Sampler::At(upper, tapX1[x]), weightX[x]);
                const Texel4 bottom =
                    texel::Lerp(Sampler::At(lower, tapX0[x]), Sampler::At(lower, tapX1[x]), weightX[x]);
                const float fy = weightY[x];
                const Texel4 value =
                    texel::Select(texel::Splat(fy) == 0.0f, top, texel::Lerp(top, bottom, fy)) *
                    Sampler::kScale;
                const std::int32_t m = onGraphic[x];
                texel::Store(samples + 4 * x,
                             texel::Select(TexelMask4{m, m, m, m}, value, texel::Splat(0.0f)));
            }
            BlendRow<Pack>(job.rows.Texel(job.range.x0, y), columns, BufferSamples{samples}, job.op);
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
            std::vector<Tap> taps(static_cast<std::size_t>(columns));
            for (int x = range.x0; x < range.x1; ++x) {
                taps[x - range.x0] =
                    MakeTap(static_cast<float>((x + 0.5 - rect.x) * scaleX - 0.5), src.width);
            }
            RunRows(StretchedJob<Sampler, Op>{rows, range, taps.data(), rect.y, scaleY, src, op}, range,
                    target);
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
    } else if (const auto& canvas = static_cast<const RenderTexture&>(source);
               canvas.Format() == CanvasFormat::Unorm8) {
        Draw(target, rect, ImageSampler(canvas), rotationDegrees, op);
    } else {
        Draw(target, rect, CanvasSampler(canvas), rotationDegrees, op);
    }
}

/// A brush's per-pixel function with its parameters, for every pack width the brush takes.
template <class Brush>
struct BrushOp {
    typename Brush::Params params;
    template <class Pack>
    requires requires(Pack v, const typename Brush::Params& p) { Brush::Apply(v, v, p); }
    [[gnu::always_inline]] Pack operator()(Pack canvas, Pack sample) const {
        return Brush::Apply(canvas, sample, params);
    }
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
