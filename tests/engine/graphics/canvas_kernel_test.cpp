/*
 * Checks the canvas drawing loops against a slow reference that computes each texel on its own. A
 * test copies the same starting texels into two canvases, draws on one through CanvasDrawing and
 * on the other through the reference or a float canvas, then compares the results bit by bit or
 * byte by byte. The reference picks a sampler by the kind of source, finds the sample for each
 * texel and passes it with the canvas texel to an op that stands for the brush. The loop width
 * switch and the shared pool's thread count outlive a test, so tests that change them set them
 * back at the end.
 */
#include "engine/graphics/canvas_kernel.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics/canvas_drawing.h"
#include "engine/graphics/furrow_brush.h"
#include "engine/graphics/material.h"
#include "engine/graphics/repair_brush.h"
#include "engine/graphics/row_pool.h"
#include "engine/graphics/shader_registry.h"
#include "tests/engine/graphics/canvas_test_support.h"

using namespace engine;
namespace ck = engine::canvas_kernel;

namespace {

// ---- the reference: one texel at a time, each sampled on its own ---------------------------------

using ReferenceOp = std::function<Texel4(Texel4 canvas, Texel4 sample)>;

/// The draw as a plain per-texel loop: every texel takes its own bilinear sample (both rows lerped
/// across, then between them) and one call of the op, with no row kept and no pack.
template <class Sampler>
void ReferenceDraw(RenderTexture& target, const Rect& rect, const Sampler& src, float degrees,
                   const ReferenceOp& op) {
    // The range is half open, from x0 and y0 up to but not including x1 and y1, and its texels lie
    // inside the target, since Row is indexed with them directly.
    const ck::PixelRange range = ck::Cover(rect, target.Width(), target.Height());
    const ck::Turn turn = ck::MakeTurn(degrees);
    // Source texels per canvas texel: a 128 wide picture in a 150 wide rect gives about 0.853.
    // Kept in double, as the unturned sample position is rounded to float just once, at the end.
    const double scaleX = src.width / static_cast<double>(rect.width);
    const double scaleY = src.height / static_cast<double>(rect.height);
    // Texels are copied without filtering only if the size matches and the corner lies on a whole
    // texel. The 37 by 23 picture at 20.25, 30.5 has scale 1 in both directions and still needs
    // the bilinear path.
    const bool exact =
        scaleX == 1.0 && scaleY == 1.0 && rect.x == std::floor(rect.x) && rect.y == std::floor(rect.y);
    const float w = static_cast<float>(src.width);
    const float h = static_cast<float>(src.height);
    for (int y = range.y0; y < range.y1; ++y) {
        for (int x = range.x0; x < range.x1; ++x) {
            // Stays zero for a texel of a turned draw that falls outside the graphic. The op is
            // still called with it; in the furrow op a zero alpha makes the blend share 0, so the
            // canvas texel keeps its value.
            Texel4 sample = texel::Splat(0.0f);
            if (!turn.none) {
                const float invW = 1.0f / rect.width;
                const float invH = 1.0f / rect.height;
                // Offsets run from the middle of the rect, the point the graphic turns about, to
                // the centre of the texel, hence the added 0.5. Across, only the first column of
                // the range is measured here.
                const float dx0 = static_cast<float>(range.x0) + 0.5f - (rect.x + rect.width * 0.5f);
                const float dy = static_cast<float>(y) + 0.5f - (rect.y + rect.height * 0.5f);
                // Turns the canvas offset back into the graphic's own axes, scales it to a share
                // of the rect and then to source texels, where whole numbers are texel centres.
                // The middle of the rect, with both offsets 0, gives 0.5 * 128 - 0.5 = 63.5 in a
                // 128 wide source, halfway between texels 63 and 64.
                const float sx0 = ((dx0 * turn.cos + dy * turn.sin) * invW + 0.5f) * w - 0.5f;
                const float sy0 = ((dy * turn.cos - dx0 * turn.sin) * invH + 0.5f) * h - 0.5f;
                const float i = static_cast<float>(x - range.x0);
                // The position is the row's start plus i steps, not a fresh calculation from x.
                // The two round differently in float, and the results are compared bit for bit.
                const float sx = sx0 + i * (turn.cos * invW * w);
                const float sy = sy0 + i * (-turn.sin * invH * h);
                // The graphic reaches half a texel beyond its first and last texel centres. A
                // source one texel wide therefore covers -0.5 up to, but not including, 0.5.
                if (sx >= -0.5f && sx < w - 0.5f && sy >= -0.5f && sy < h - 0.5f) {
                    sample = ck::Bilinear(src, ck::MakeInsideTap(sx, src.width),
                                          ck::MakeInsideTap(sy, src.height));
                }
            } else if (exact) {
                // The whole-texel corner is simply subtracted. With the rect at -9, -4 the canvas
                // texel 0, 0 reads source column 9 of row 4. The factor kScale brings the stored
                // value to the range that the op works in.
                sample = Sampler::At(src.Row(y - static_cast<int>(rect.y)), x - static_cast<int>(rect.x)) *
                         Sampler::kScale;
            } else {
                // Maps the centre of the canvas texel to source texels. For 128 texels stretched
                // over 150 from x = 37, the first column gives 0.5 * 0.853 - 0.5, about -0.073,
                // which lies before the first texel centre, so MakeTap has to cope with positions
                // beyond the edge.
                const ck::Tap tx =
                    ck::MakeTap(static_cast<float>((x + 0.5 - rect.x) * scaleX - 0.5), src.width);
                const ck::Tap ty =
                    ck::MakeTap(static_cast<float>((y + 0.5 - rect.y) * scaleY - 0.5), src.height);
                sample = ck::Bilinear(src, tx, ty);
            }
            // Four floats a texel, so the target has to be a float canvas. Each texel is read and
            // written in place and depends on no other canvas texel, so the order of the loops
            // does not affect the result.
            float* p = target.Row(y) + x * 4;
            texel::Store(p, op(texel::Load(p), sample));
        }
    }
}

void ReferenceDraw(RenderTexture& target, const Rect& rect, const Texture& source, float degrees,
                   const ReferenceOp& op) {
    // The kind is tested before the format because the static casts check nothing: only a source
    // that is not an image may be treated as a RenderTexture. Byte canvases share the sampler of
    // images, float canvases have their own.
    if (source.Kind() == TextureKind::Image) {
        ReferenceDraw(target, rect, ck::ImageSampler(static_cast<const Texture2D&>(source)), degrees, op);
    } else if (static_cast<const RenderTexture&>(source).Format() == CanvasFormat::Unorm8) {
        ReferenceDraw(target, rect, ck::ImageSampler(static_cast<const RenderTexture&>(source)), degrees, op);
    } else {
        ReferenceDraw(target, rect, ck::CanvasSampler(static_cast<const RenderTexture&>(source)), degrees,
                      op);
    }
}

// The brushes' per-pixel functions written lane by lane, as scalar code would do them.
Texel4 FurrowReference(Texel4 canvas, Texel4 sample, const FurrowBrush::Params& p) {
    // The blend share is the sample's alpha times the opacity, held to 0..1 so that a strong brush
    // cannot overshoot the mark.
    const Texel4 k = texel::Clamp01(texel::Splat(sample[3] * p.opacity));
    // The weights add up to 1, so a white sample has brightness 1 and marks the second channel
    // with 0, while a black one marks it with 1.
    const float brightness = sample[0] * 0.25f + sample[1] * 0.625f + sample[2] * 0.125f;
    const Texel4 mark{p.height, 1.0f - brightness, p.wetness, 1.0f};
    Texel4 out;
    for (int c = 0; c < 4; ++c) {
        // A channel can only be raised. With k = 0.8, a mark of 0.3 over 0.2 gives 0.2 + 0.1 * 0.8
        // = 0.28, while a mark of 0.1 leaves 0.2. If the mark is not a number the comparison is
        // false and the canvas value is chosen.
        const float most = mark[c] > canvas[c] ? mark[c] : canvas[c];
        out[c] = canvas[c] + (most - canvas[c]) * k[c];
    }
    return out;
}

Texel4 RepairReference(Texel4 canvas, Texel4 sample, const RepairBrush::Params& p) {
    Texel4 out;
    for (int c = 0; c < 4; ++c) {
        const float moved = canvas[c] + (sample[c] - canvas[c]) * p.step;
        // Each draw closes only a part of the gap: from 0.2 towards 1.0 a step of 0.5 gives 0.6.
        // Once the rest is within kSnap the sample itself is taken, so the channel lands on it
        // exactly. For a value that is not a number the comparison fails and moved is kept.
        out[c] = std::fabs(sample[c] - moved) <= RepairBrush::kSnap ? sample[c] : moved;
    }
    return out;
}

// ---- content -------------------------------------------------------------------------------------

std::shared_ptr<Texture2D> RandomImage(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    return canvas_test::MakeImage(w, h, [&](int, int) {
        // Braces evaluate their elements from left to right, so the four channels draw from the
        // generator in a fixed order. As arguments of an ordinary function call their order would
        // be open.
        return Color32{static_cast<std::uint8_t>(byte(random)), static_cast<std::uint8_t>(byte(random)),
                       static_cast<std::uint8_t>(byte(random)), static_cast<std::uint8_t>(byte(random))};
    });
}

/// Floats beyond 0..1 and a few that are not numbers at all, as a canvas drawn into another can hold.
std::shared_ptr<RenderTexture> RandomCanvas(int w, int h, unsigned seed, bool oddValues) {
    auto canvas = RenderTexture::Create(w, h);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(oddValues ? -0.5f : 0.0f, oddValues ? 1.5f : 1.0f);
    auto data = canvas->Data();
    for (float& v : data) {
        v = value(random);
    }
    if (oddValues) {
        // Set after the fill, which would overwrite them. In a 45 by 31 canvas of 5580 floats they
        // land at 7 (fourth channel of texel 1), 2790, 1860 and 5578 (third channel of the last
        // texel), so they sit in different parts of the picture.
        data[7] = std::numeric_limits<float>::quiet_NaN();
        data[data.size() / 2] = std::numeric_limits<float>::infinity();
        data[data.size() / 3] = -0.0f;
        data[data.size() - 2] = 1e-40f;  // denormal
    }
    // The texels were written straight through Data() and not by a draw, so the canvas is told of
    // the change here.
    canvas->MarkChanged();
    return canvas;
}

/// A canvas kept in bytes holding a picture: sampled as the picture, a byte a channel.
std::shared_ptr<RenderTexture> ByteCanvas(const Texture2D& picture) {
    auto canvas = RenderTexture::Create(picture.Width(), picture.Height(), CanvasFormat::Unorm8);
    CanvasDrawing::Copy(picture, *canvas);
    return canvas;
}

// One placement of a source on the canvas. The rect is in canvas texels and may reach outside the
// canvas.
struct Case {
    const char* name;
    int source;  // index into the sources of the test
    Rect rect;
    float degrees;
};

// Pairs a brush with its reference. The reference function is given the very material that the
// draw used, or null for the plain draw, which ignores it.
struct Brush {
    const char* name;
    std::function<std::shared_ptr<Material>()> make;  // null: a plain draw
    std::function<ReferenceOp(const Material*)> reference;
};

}  // namespace

// Every way a draw can go (1:1, stretched up and down, turned by quarter and oblique turns, partly
// outside, odd sizes, image, float canvas and byte canvas sources) through every brush, on both loop widths
// and with rows shared by one and by several threads, gives exactly the bits of the per-texel reference.
TEST(CanvasKernel, EveryDrawGivesTheBitsOfThePerTexelReference) {
    // The cases refer to these by position, so a new source belongs at the end. Index 3 alone
    // holds values outside 0..1 and ones that are not numbers.
    std::vector<std::shared_ptr<const Texture>> sources = {
        RandomImage(128, 128, 1),      RandomImage(37, 23, 2),   RandomImage(1, 5, 3),
        RandomCanvas(45, 31, 4, true), RandomImage(203, 157, 5), ByteCanvas(*RandomImage(45, 31, 6))};
    // The canvas is 203 by 157. The rect at 190, -7 of 37 by 23 texels thus covers columns 190 to
    // 202 and rows 0 to 15, reading source columns 0 to 12 and rows 7 to 22.
    const std::vector<Case> cases = {
        {"1:1", 4, {0, 0, 203, 157}, 0.0f},
        {"1:1 shifted, partly outside", 1, {190, -7, 37, 23}, 0.0f},
        {"1:1 canvas source", 3, {11, 13, 45, 31}, 0.0f},
        {"1:1 canvas source over the top left corner", 3, {-9, -4, 45, 31}, 0.0f},
        {"1:1 over the left edge", 0, {-61, 20, 128, 128}, 0.0f},
        {"1:1 at a fraction of a texel", 1, {20.25f, 30.5f, 37, 23}, 0.0f},
        {"stretched up", 0, {37, 3, 150, 150}, 0.0f},
        {"stretched up, canvas source", 3, {-20, 5, 170, 130}, 0.0f},
        {"stretched down", 0, {101.3f, 44.7f, 60, 41}, 0.0f},
        {"stretched one way, squeezed the other", 1, {-30.5f, 100.2f, 250, 9}, 0.0f},
        {"one column stretched", 2, {3, 3, 77, 140}, 0.0f},
        {"whole canvas from a small picture", 1, {0, 0, 203, 157}, 0.0f},
        {"turned 90", 0, {30, 20, 150, 150}, 90.0f},
        {"turned 180", 1, {60, 40, 37, 23}, 180.0f},
        {"turned -90", 1, {60, 40, 74, 46}, -90.0f},
        {"turned 37", 0, {40, 10, 150, 150}, 37.0f},
        {"turned 37, canvas source", 3, {40, 10, 90, 62}, 37.0f},
        {"turned 37, byte canvas source", 5, {40, 10, 90, 62}, 37.0f},
        {"stretched up, byte canvas source", 5, {-20, 5, 170, 130}, 0.0f},
        {"turned 37, one column", 2, {50, 20, 12, 60}, 37.0f},
        {"turned 211.5 over the edge", 0, {150, 100, 120, 90}, 211.5f},
        {"turned 45, squeezed", 1, {-10, 60, 40, 100}, 45.0f},
    };
    // The reference ops take their parameters from the same Prepare as the draw, so the comparison
    // is about the loops and the arithmetic per texel. They hold the parameters by value and do
    // not need the material to stay alive.
    const std::vector<Brush> brushes = {
        {"plain", nullptr, [](const Material*) { return ReferenceOp([](Texel4, Texel4 s) { return s; }); }},
        {"furrow",
         [] {
             auto m = Material::Create(ShaderRegistry::kFurrowBrush);
             m->SetFloat("_Opacity", 0.8f);
             m->SetFloat("_Height", 0.3f);
             return m;
         },
         [](const Material* m) {
             const auto p = FurrowBrush::Prepare(*m);
             return ReferenceOp([p](Texel4 c, Texel4 s) { return FurrowReference(c, s, p); });
         }},
        {"furrow, wet mud",
         [] {
             auto m = Material::Create(ShaderRegistry::kFurrowBrush);
             // With an opacity above 1 the blend share must still end at 1 at most, which Clamp01
             // sees to in the reference.
             m->SetFloat("_Opacity", 1.7f);
             m->SetFloat("_Height", 0.9f);
             m->SetFloat("_Wetness", 0.65f);
             return m;
         },
         [](const Material* m) {
             const auto p = FurrowBrush::Prepare(*m);
             return ReferenceOp([p](Texel4 c, Texel4 s) { return FurrowReference(c, s, p); });
         }},
        {"repair",
         [] {
             auto m = Material::Create(ShaderRegistry::kRepairBrush);
             m->SetFloat("_Opacity", 0.05f);
             return m;
         },
         [](const Material* m) {
             const auto p = RepairBrush::Prepare(*m);
             return ReferenceOp([p](Texel4 c, Texel4 s) { return RepairReference(c, s, p); });
         }},
        {"repair, big steps",
         [] {
             auto m = Material::Create(ShaderRegistry::kRepairBrush);
             m->SetFloat("_Opacity", 0.6f);
             return m;
         },
         [](const Material* m) {
             const auto p = RepairBrush::Prepare(*m);
             return ReferenceOp([p](Texel4 c, Texel4 s) { return RepairReference(c, s, p); });
         }},
    };
    const auto start = RandomCanvas(203, 157, 9, false);
    RowPool& pool = RowPool::Shared();
    // The pool is shared by the whole process, so its thread count is kept here and put back after
    // the loops.
    const int threads = pool.ThreadCount();
    for (const bool wide : {true, false}) {
        ck::AllowWideLanes(wide);
        for (const int use : {1, 3}) {
            pool.SetThreadCount(use);
            for (const Brush& brush : brushes) {
                for (const Case& c : cases) {
                    SCOPED_TRACE(std::string(c.name) + ", " + brush.name + (wide ? ", wide" : ", portable") +
                                 ", threads " + std::to_string(use));
                    auto ours = RenderTexture::Create(start->Width(), start->Height());
                    auto expected = RenderTexture::Create(start->Width(), start->Height());
                    // Both canvases begin as copies of the same texels, because the brushes blend
                    // with what is already there and a different start would show up as a
                    // difference in the draw.
                    CanvasDrawing::Copy(*start, *ours);
                    CanvasDrawing::Copy(*start, *expected);
                    const Texture& source = *sources[static_cast<std::size_t>(c.source)];
                    std::shared_ptr<Material> material = brush.make ? brush.make() : nullptr;
                    if (material) {
                        // The angle is set before the draw and before the reference function calls
                        // Prepare on this material, so both see the finished parameters.
                        material->SetFloat("_Rotation", c.degrees);
                        CanvasDrawing(*ours).DrawTexture(c.rect, source, *material);
                    } else if (c.degrees == 0.0f) {
                        CanvasDrawing(*ours).DrawTexture(c.rect, source);
                    } else {
                        continue;  // a plain draw is never turned
                    }
                    ReferenceDraw(*expected, c.rect, source, c.degrees, brush.reference(material.get()));
                    const auto a = ours->Data();
                    const auto b = expected->Data();
                    std::size_t differ = 0;
                    for (std::size_t i = 0; i < a.size(); ++i) {
                        // Comparing bytes tells 0.0 from -0.0 and lets a value that is not a
                        // number match its own bit pattern; == would do neither. Counting gives
                        // one failure per combination instead of up to 203 * 157 * 4 = 127484.
                        differ += std::memcmp(&a[i], &b[i], sizeof(float)) != 0 ? 1 : 0;
                    }
                    EXPECT_EQ(differ, 0u);
                }
            }
        }
    }
    pool.SetThreadCount(threads);
    ck::AllowWideLanes(true);
}

// The wide loops are the ones this machine's draws take where its CPU has them, so the test above
// checked them; where it has none, the switch leaves every draw on the portable loops.
TEST(CanvasKernel, WideLanesFollowTheSwitch) {
    ck::AllowWideLanes(false);
    EXPECT_FALSE(ck::WideLanes());
    ck::AllowWideLanes(true);
#if defined(OFFROAD_CANVAS_WIDE_LANES)
    // The switch permits the wide loops but cannot force them: on a CPU without AVX2 the answer
    // stays false even when they are built in.
    EXPECT_EQ(ck::WideLanes(), __builtin_cpu_supports("avx2") != 0);
#else
    EXPECT_FALSE(ck::WideLanes());
#endif
}

// A turned draw reads the graphic's float copy; a change of the graphic between two draws is seen
// by the second.
TEST(CanvasKernel, TurnedDrawsSeeTheGraphicAsItIsNow) {
    auto graphic = RandomImage(16, 16, 7);
    auto brush = Material::Create(ShaderRegistry::kFurrowBrush);
    brush->SetFloat("_Rotation", 30.0f);
    // Prepared once for both rounds, since only the graphic changes between them and the brush
    // settings stay as they are.
    const ReferenceOp op = [p = FurrowBrush::Prepare(*brush)](Texel4 c, Texel4 s) {
        return FurrowReference(c, s, p);
    };
    // The same seed gives both canvases the same texels. The second round then draws over the
    // result of the first on each side.
    auto ours = RandomCanvas(40, 40, 8, false);
    auto expected = RandomCanvas(40, 40, 8, false);
    const Rect rect{5, 5, 30, 30};
    for (int round = 0; round < 2; ++round) {
        CanvasDrawing(*ours).DrawTexture(rect, *graphic, *brush);
        // The cast selects the overload that picks a sampler. A plain Texture2D would match the
        // template better and be taken for a sampler itself.
        ReferenceDraw(*expected, rect, static_cast<const Texture&>(*graphic), 30.0f, op);
        EXPECT_TRUE(canvas_test::SameTexels(*ours, *expected)) << "round " << round;
        for (int i = 0; i < 16; ++i) {
            // Changes 16 texels along a diagonal after the round's check. A second draw that still
            // used the float copy of the old picture would differ from the reference, which reads
            // the graphic directly.
            graphic->SetPixel32(i, 15 - i, Color32{255, 0, 0, 255});
        }
    }
}

// A canvas kept in bytes is drawn a few rows at a time through the same loops on floats: from the
// same starting texels, every kind of draw (1:1, stretched, turned, partly outside, from a picture,
// a byte canvas or a float canvas) must give the float canvas's result rounded to bytes, whatever
// the loop width and the thread count.
TEST(CanvasKernel, ByteCanvasesGetTheFloatDrawRounded) {
    auto bytesOf = [](const std::shared_ptr<Texture2D>& picture, CanvasFormat format) {
        auto canvas = RenderTexture::Create(picture->Width(), picture->Height(), format);
        CanvasDrawing::Copy(*picture, *canvas);
        return canvas;
    };
    // Starting from a picture matters: its byte values fit both formats, so the two canvases hold
    // the same texels. Random floats would already be rounded in the byte canvas before the first
    // draw.
    const auto start = RandomImage(203, 157, 11);
    const auto graphic = RandomImage(37, 23, 12);
    const std::vector<std::shared_ptr<const Texture>> sources = {
        graphic, bytesOf(RandomImage(45, 31, 13), CanvasFormat::Unorm8), RandomCanvas(45, 31, 14, false)};
    const std::vector<Case> cases = {
        {"1:1 picture", 0, {20, 30, 37, 23}, 0.0f},
        {"1:1 byte canvas over the corner", 1, {-9, -4, 45, 31}, 0.0f},
        {"stretched, float canvas", 2, {-20, 5, 170, 130}, 0.0f},
        {"whole canvas", 0, {0, 0, 203, 157}, 0.0f},
        {"turned 37, byte canvas", 1, {40, 10, 90, 62}, 37.0f},
        {"turned 211.5 over the edge", 0, {150, 100, 120, 90}, 211.5f},
    };
    auto brush = Material::Create(ShaderRegistry::kFurrowBrush);
    brush->SetFloat("_Opacity", 0.8f);
    brush->SetFloat("_Height", 0.3f);
    const int savedThreads = RowPool::Shared().ThreadCount();
    for (const bool wide : {false, true}) {
        ck::AllowWideLanes(wide);
        for (const int threads : {1, 4}) {
            RowPool::Shared().SetThreadCount(threads);
            for (const Case& c : cases) {
                // Null stands for the plain draw.
                for (const Material* material : std::vector<const Material*>{nullptr, brush.get()}) {
                    SCOPED_TRACE(std::string(c.name) + (material ? " furrow" : " plain") +
                                 (wide ? " wide" : "") + " threads " + std::to_string(threads));
                    auto floats = bytesOf(start, CanvasFormat::Float32);
                    auto bytes = bytesOf(start, CanvasFormat::Unorm8);
                    for (RenderTexture* canvas : {floats.get(), bytes.get()}) {
                        CanvasDrawing drawing(*canvas);
                        // Set for both kinds of draw, though only the one with the material uses
                        // it. A plain draw of a turned case goes unturned on both canvases, so the
                        // two can still be compared.
                        brush->SetFloat("_Rotation", c.degrees);
                        if (material != nullptr) {
                            drawing.DrawTexture(c.rect, *sources[static_cast<std::size_t>(c.source)],
                                                *material);
                        } else {
                            drawing.DrawTexture(c.rect, *sources[static_cast<std::size_t>(c.source)]);
                        }
                    }
                    const auto expected = CanvasDrawing::ReadBack(*floats);
                    // The float result, turned into a picture, is compared with the byte canvas as
                    // one run from row 0, which relies on the rows of that canvas following one
                    // another without gaps.
                    ASSERT_TRUE(
                        std::equal(expected->Pixels().begin(), expected->Pixels().end(), bytes->ByteRow(0)));
                }
            }
        }
    }
    ck::AllowWideLanes(true);
    RowPool::Shared().SetThreadCount(savedThreads);
}
