/*
 * Draws graphics onto float canvases and checks the resulting pixels: which ones a rect covers,
 * how brushes turn and blend a graphic, and how copies and reads back to 8 bits behave. Most tests
 * follow one path: make a canvas, draw through a CanvasDrawing with or without a brush material,
 * then inspect single pixels or the bounds and count of the changed ones. Pixel rows count
 * downward from the top while texture coordinates count upward from the bottom. Many comparisons
 * are exact, so a change in rounding or sampling can break them.
 */
#include "engine/graphics/canvas_drawing.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics/canvas_kernel.h"
#include "engine/graphics/material.h"
#include "engine/graphics/row_pool.h"
#include "engine/graphics/shader_registry.h"
#include "engine/log/log.h"
#include "tests/engine/graphics/canvas_test_support.h"

using engine::CanvasDrawing;
using engine::Color;
using engine::Color32;
using engine::Material;
using engine::Rect;
using engine::RenderTexture;
using engine::ShaderRegistry;
using engine::Texture2D;
using namespace canvas_test;

namespace {

/// The stamp square of a track: centred on the pixel point of the texture coordinates.
Rect StampRect(const RenderTexture& canvas, glm::vec2 uv, float size) {
    // On a 1024 canvas, uv (0.5, 0.5) is pixel point (512, 512), and a size of 150 puts the
    // square's origin at 512 - 75 = 437.
    const glm::vec2 c = CanvasDrawing::UvToPixel(uv, canvas);
    return {c.x - size / 2, c.y - size / 2, size, size};
}

const Color32 kWhite{255, 255, 255, 255};

// Captures the log for the whole test, so messages from earlier draws in the same test are still
// counted later.
class CanvasDrawingTest : public ::testing::Test {
protected:
    engine::LogCapture mLog;
};

TEST_F(CanvasDrawingTest, StampOf150AtTheCentreCoversPixels437To586) {
    auto canvas = MakeCanvas(1024);
    auto graphic = Solid(64, 64, kWhite);
    auto brush = Material::Create(ShaderRegistry::kFurrowBrush);
    ASSERT_TRUE(brush);
    const Rect rect = StampRect(*canvas, {0.5f, 0.5f}, 150.0f);
    EXPECT_EQ(rect, (Rect{437.0f, 437.0f, 150.0f, 150.0f}));

    // Both drawing paths must cover the same pixels, so a brush can't shift or grow the stamp.
    for (bool withBrush : {false, true}) {
        SCOPED_TRACE(withBrush ? "through the brush" : "plain");
        canvas->Fill(Color::Clear());
        {
            // The inner scope ends the drawing before the canvas is examined.
            CanvasDrawing drawing(*canvas);
            if (withBrush) {
                drawing.DrawTexture(rect, *graphic, *brush);
            } else {
                drawing.DrawTexture(rect, *graphic);
            }
        }
        const Touched t = FindTouched(*canvas);
        // A pixel is covered when its centre lies in the rect: 437.5 is the first centre inside
        // and 586.5 the last, which gives 150 per side.
        EXPECT_EQ(t.minX, 437);
        EXPECT_EQ(t.minY, 437);
        EXPECT_EQ(t.maxX, 586);  // the square ends at 587: pixel 587 starts outside it
        EXPECT_EQ(t.maxY, 586);
        EXPECT_EQ(t.count, 150 * 150);
    }
}

TEST_F(CanvasDrawingTest, CornerStampsDrawOnlyTheQuarterInside) {
    // Quadrants of the graphic in four colours, 1:1 over the 150 px square.
    auto graphic = MakeImage(150, 150, [](int x, int y) {
        return Color32{static_cast<std::uint8_t>(x < 75 ? 10 : 20),
                       static_cast<std::uint8_t>(y < 75 ? 30 : 40), 0, 255};
    });
    struct Case {
        glm::vec2 uv;
        int minX, minY;     // covered pixels
        std::uint8_t r, g;  // the graphic's quadrant that lands inside
    };
    // Uv (0, 0) is pixel point (0, 1024), so the square spans x from -75 to 75 and y from 949 to
    // 1099. The canvas keeps x 0 to 74 and y 949 to 1023, which is the right half and the top half
    // of the graphic: red 20, green 30.
    const std::vector<Case> cases = {
        {{0.0f, 0.0f}, 0, 949, 20, 30},  // bottom-left corner of the canvas: the top-right quadrant
        {{0.0f, 1.0f}, 0, 0, 20, 40},    // top-left: bottom-right quadrant
        {{1.0f, 1.0f}, 949, 0, 10, 40},  // top-right: bottom-left quadrant
        {{1.0f, 0.0f}, 949, 949, 10, 30},
    };
    auto canvas = MakeCanvas(1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.uv.x) + "," + std::to_string(c.uv.y));
        canvas->Fill(Color::Clear());
        CanvasDrawing(*canvas).DrawTexture(StampRect(*canvas, c.uv, 150.0f), *graphic);
        const Touched t = FindTouched(*canvas);
        EXPECT_EQ(t.count, 75 * 75);
        EXPECT_EQ(t.minX, c.minX);
        EXPECT_EQ(t.minY, c.minY);
        EXPECT_EQ(t.maxX, c.minX + 74);
        EXPECT_EQ(t.maxY, c.minY + 74);
        // Offset 37 is the middle of the 75 pixels that remain, well away from the quadrant
        // borders.
        EXPECT_EQ(Color32::FromColor(canvas->GetPixel(c.minX + 37, c.minY + 37)),
                  (Color32{c.r, c.g, 0, 255}));
    }
}

TEST_F(CanvasDrawingTest, RectsOutsideOrDegenerateDrawNothing) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Covers rects beyond the left and right edges, zero and negative widths, NaN and infinity.
    // The last one spans x from 10.6 to 11.4 and so misses the centres at 10.5 and 11.5.
    const std::vector<Rect> rects = {{-200, 10, 150, 150}, {1024, 0, 10, 10}, {10, 10, 0, 10},
                                     {10, 10, -5, 10},     {nan, 10, 10, 10}, {10, 10, inf, 10},
                                     {10.6f, 10, 0.8f, 1}};  // covers no pixel centre
    auto canvas = MakeCanvas(1024);
    auto graphic = Solid(4, 4, kWhite);
    for (const Rect& r : rects) {
        // All rects go to the same canvas, so a single count at the end is enough to catch any of
        // them drawing.
        CanvasDrawing(*canvas).DrawTexture(r, *graphic);
    }
    EXPECT_EQ(FindTouched(*canvas).count, 0);
}

/// The graphic turned a quarter clockwise by moving texels: what a 90 degree stamp must show.
std::shared_ptr<Texture2D> TurnedClockwise(const Texture2D& g) {
    // Width and height swap places. For an 8x8 graphic the target texel (7, 0) reads source (0, 7
    // - 7) = (0, 0), so the top-left corner moves to the top right.
    return MakeImage(g.Height(), g.Width(),
                     [&](int x, int y) { return g.GetPixel32(y, g.Height() - 1 - x); });
}

std::shared_ptr<Texture2D> NonSymmetricGraphic() {
    // An "L": a bar down the left side and a foot to the right at the bottom, on transparent.
    return MakeImage(8, 8, [](int x, int y) {
        // No quarter turn or mirroring maps this shape onto itself, and the colours change with x
        // and y, so a wrong turn can't pass by accident.
        const bool on = (x <= 1) || (y >= 6 && x <= 5);
        return on ? Color32{static_cast<std::uint8_t>(30 * x), static_cast<std::uint8_t>(20 * y), 90, 255}
                  : Color32{0, 0, 0, 0};
    });
}

TEST_F(CanvasDrawingTest, EveryBrushTurnsTheGraphicByItsRotation) {
    auto graphic = NonSymmetricGraphic();
    auto turned = TurnedClockwise(*graphic);
    const Rect rect{10, 20, 8, 8};
    // Going through the registry means a newly registered brush is held to the same rotation rule
    // without a change here.
    for (const std::string& name : ShaderRegistry::Names()) {
        const engine::Shader* shader = engine::Shader::Find(name);
        if (!shader->IsBrush()) {
            continue;
        }
        SCOPED_TRACE(name);
        Material brush(shader);
        // Full opacity makes the turn clearly visible; the repair brush, for one, starts at only
        // 0.05.
        brush.SetFloat("_Opacity", 1.0f);
        auto drawWith = [&](const Texture2D& g, float degrees) {
            auto canvas = MakeCanvas(64);
            // A backdrop that is neither black nor white lets a brush show its effect whether it
            // raises or lowers a channel.
            canvas->Fill(Color(0.2f, 0.3f, 0.1f, 0.0f));
            brush.SetFloat("_Rotation", degrees);
            CanvasDrawing(*canvas).DrawTexture(rect, g, brush);
            return canvas;
        };
        // The reference is a graphic turned beforehand and drawn without rotation, so the brush's
        // own turning is compared with plain texel moves.
        auto expected = drawWith(*turned, 0.0f);
        // 450 is 360 + 90 and -270 is 90 - 360, so all three are the same quarter turn and must
        // match texel for texel.
        for (float degrees : {90.0f, 450.0f, -270.0f}) {
            EXPECT_TRUE(SameTexels(*drawWith(*graphic, degrees), *expected)) << degrees;
        }
        // Shows that the comparison can fail: an unturned stamp must differ from the turned one.
        EXPECT_FALSE(SameTexels(*drawWith(*graphic, 0.0f), *expected));
        auto half = TurnedClockwise(*TurnedClockwise(*graphic));
        EXPECT_TRUE(SameTexels(*drawWith(*graphic, 180.0f), *drawWith(*half, 0.0f)));
        auto threeQuarters = TurnedClockwise(*half);
        EXPECT_TRUE(SameTexels(*drawWith(*graphic, -90.0f), *drawWith(*threeQuarters, 0.0f)));
    }
}

TEST_F(CanvasDrawingTest, PositiveRotationTurnsTheTopTowardTheRightEdge) {
    // Only the top row of the graphic is marked.
    auto graphic = MakeImage(16, 16, [](int, int y) { return y == 0 ? kWhite : Color32{255, 255, 255, 0}; });
    auto brush = Material::Create(ShaderRegistry::kFurrowBrush);
    brush->SetFloat("_Rotation", 90.0f);
    auto canvas = MakeCanvas(64);
    CanvasDrawing(*canvas).DrawTexture({16, 16, 16, 16}, *graphic, *brush);
    const Touched t = FindTouched(*canvas);
    // The top row becomes the rightmost column of the square, x = 16 + 16 - 1 = 31, and runs its
    // full height from 16 to 31. A turn the other way would mark column 16.
    EXPECT_EQ(t.minX, 31);
    EXPECT_EQ(t.maxX, 31);
    EXPECT_EQ(t.minY, 16);
    EXPECT_EQ(t.maxY, 31);
}

TEST_F(CanvasDrawingTest, ObliqueTurnKeepsTheCentreAndLeavesTheCornersOutsideTheGraphic) {
    auto graphic = Solid(32, 32, kWhite);
    auto brush = Material::Create(ShaderRegistry::kFurrowBrush);
    brush->SetFloat("_Rotation", 45.0f);
    auto canvas = MakeCanvas(128);
    CanvasDrawing(*canvas).DrawTexture({32, 32, 64, 64}, *graphic, *brush);
    // The rect's centre is (64, 64). Pixel (33, 33) is 30.5 away from it on both axes, about 43
    // along the diagonal, beyond the graphic's half width of 32. Pixel (33, 64) is offset by
    // (-30.5, 0.5), which turned by 45 degrees is about 21 to 22 on each axis and so inside.
    EXPECT_EQ(canvas->GetPixel(64, 64), Color(0.5f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(canvas->GetPixel(33, 33), Color::Clear());  // corner of the square, outside the turned graphic
    EXPECT_EQ(canvas->GetPixel(33, 64), Color(0.5f, 0.0f, 0.0f, 1.0f));
    // The turned graphic would reach about 45 pixels from the centre, but drawing stays within the
    // rect, whose last column is 32 + 64 - 1 = 95.
    EXPECT_EQ(FindTouched(*canvas).maxX, 95);
}

TEST_F(CanvasDrawingTest, PlainDrawIgnoresRotation) {
    auto graphic = NonSymmetricGraphic();
    auto brush = Material::Create(ShaderRegistry::kFurrowBrush);
    brush->SetFloat("_Rotation", 90.0f);  // a shared brush keeps its last rotation
    auto plain = MakeCanvas(32);
    CanvasDrawing(*plain).DrawTexture({4, 4, 8, 8}, *graphic);
    // The rect is as large as the graphic, so canvas pixel (4 + x, 4 + y) shows texel (x, y)
    // unturned.
    EXPECT_EQ(Color32::FromColor(plain->GetPixel(4, 4)), graphic->GetPixel32(0, 0));
    EXPECT_EQ(Color32::FromColor(plain->GetPixel(11, 4)), graphic->GetPixel32(7, 0));
    EXPECT_EQ(Color32::FromColor(plain->GetPixel(9, 11)), graphic->GetPixel32(5, 7));
}

TEST_F(CanvasDrawingTest, DrawingBrushFollowsOpacityHeightAndBrightness) {
    struct Case {
        const char* name;
        Color canvas;
        Color32 graphic;
        float opacity, height, wetness;
        Color expected;
    };
    // The cover is the opacity, limited to 0 to 1, times the graphic's alpha. Onto an empty canvas
    // it scales the height into red, the graphic's darkness into green and the wetness into blue,
    // and goes into alpha itself. With half opacity, height 0.5, a black graphic and wetness 1
    // this gives 0.25, 0.5, 0.5 and 0.5. An alpha of 51 is a cover of 0.2.
    const std::vector<Case> cases = {
        {"opacity 0 leaves the canvas",
         {0.1f, 0.2f, 0.3f, 0.4f},
         {0, 0, 0, 255},
         0.0f,
         0.5f,
         0.0f,
         {0.1f, 0.2f, 0.3f, 0.4f}},
        {"full black mark", {}, {0, 0, 0, 255}, 1.0f, 0.5f, 0.0f, {0.5f, 1.0f, 0.0f, 1.0f}},
        {"half opacity", {}, {0, 0, 0, 255}, 0.5f, 0.5f, 1.0f, {0.25f, 0.5f, 0.5f, 0.5f}},
        {"opacity above 1 counts as 1", {}, {0, 0, 0, 255}, 3.0f, 0.5f, 0.0f, {0.5f, 1.0f, 0.0f, 1.0f}},
        {"negative opacity counts as 0", {0.3f, 0, 0, 0}, {0, 0, 0, 255}, -1.0f, 0.5f, 0.0f, {0.3f, 0, 0, 0}},
        {"graphic alpha scales the cover",
         {},
         {255, 255, 255, 51},
         1.0f,
         1.0f,
         0.0f,
         {0.2f, 0.0f, 0.0f, 0.2f}},
        {"transparent texels do nothing",
         {0.3f, 0.3f, 0.3f, 0.3f},
         {0, 0, 0, 0},
         1.0f,
         1.0f,
         1.0f,
         {0.3f, 0.3f, 0.3f, 0.3f}},
        {"a shallower stamp keeps the deeper rut",
         {0.8f, 0.9f, 0.0f, 1.0f},
         {255, 255, 255, 255},
         1.0f,
         0.5f,
         0.0f,
         {0.8f, 0.9f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = MakeCanvas(8);
        canvas->Fill(c.canvas);
        auto brush = Material::Create(ShaderRegistry::kFurrowBrush);
        brush->SetFloat("_Opacity", c.opacity);
        brush->SetFloat("_Height", c.height);
        brush->SetFloat("_Wetness", c.wetness);
        // The graphic has one colour and fills the canvas, so any pixel can stand for the result.
        CanvasDrawing(*canvas).DrawTexture({0, 0, 8, 8}, *Solid(2, 2, c.graphic), *brush);
        const Color got = canvas->GetPixel(3, 3);
        EXPECT_NEAR(got.r, c.expected.r, 1e-5f);
        EXPECT_NEAR(got.g, c.expected.g, 1e-5f);
        EXPECT_NEAR(got.b, c.expected.b, 1e-5f);
        EXPECT_NEAR(got.a, c.expected.a, 1e-5f);
    }
}

TEST_F(CanvasDrawingTest, RepairBlendsTheCleanPictureByItsStepAndArrivesExactly) {
    auto canvas = MakeCanvas(16);
    canvas->Fill({1.0f, 0.5f, 0.0f, 1.0f});
    // As floats the clean picture is (0, 1, 0, 0), the colour the canvas must arrive at.
    auto clean = Solid(16, 16, Color32{0, 255, 0, 0});
    auto repair = Material::Create(ShaderRegistry::kRepairBrush);
    EXPECT_FLOAT_EQ(repair->GetFloat("_Opacity"), 0.05f);
    repair->SetFloat("_Opacity", 0.25f);
    const Rect all{0, 0, 16, 16};

    CanvasDrawing(*canvas).DrawTexture(all, *clean, *repair);
    const Color once = canvas->GetPixel(5, 9);
    // One step moves each channel a quarter of the way to the clean picture: red 1 to 0.75, green
    // 0.5 + 0.25 * 0.5 = 0.625, alpha 1 to 0.75.
    EXPECT_FLOAT_EQ(once.r, 0.75f);
    EXPECT_FLOAT_EQ(once.g, 0.625f);
    EXPECT_FLOAT_EQ(once.b, 0.0f);
    EXPECT_FLOAT_EQ(once.a, 0.75f);

    int draws = 1;
    // Blending alone only creeps toward the target, so reaching it exactly within 30 draws
    // requires the brush to close the last small gap itself. The limit of 100 keeps a brush that
    // never arrives from hanging the test.
    while (canvas->GetPixel(5, 9) != Color(0.0f, 1.0f, 0.0f, 0.0f) && draws < 100) {
        CanvasDrawing(*canvas).DrawTexture(all, *clean, *repair);
        ++draws;
    }
    EXPECT_EQ(canvas->GetPixel(5, 9), Color(0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_LT(draws, 30);  // 0.75^n falls below 1/1024 at n = 25
    // The second argument is the background to compare with, so a count of 0 means that every
    // pixel has this colour.
    EXPECT_EQ(FindTouched(*canvas, {0.0f, 1.0f, 0.0f, 0.0f}).count, 0);

    // A full step must replace the canvas in a single draw.
    repair->SetFloat("_Opacity", 1.0f);
    canvas->Fill({0.4f, 0.4f, 0.4f, 0.4f});
    CanvasDrawing(*canvas).DrawTexture(all, *clean, *repair);
    EXPECT_EQ(FindTouched(*canvas, {0.0f, 1.0f, 0.0f, 0.0f}).count, 0);
}

// A brush kernel for the pass test: Prepare reads the amount from the material, and Apply adds it
// to all four channels whatever the graphic holds.
struct AddAmount {
    struct Params {
        float amount;
    };
    static Params Prepare(const Material& m) { return {m.GetFloat("_Amount")}; }
    static engine::Texel4 Apply(engine::Texel4 canvas, engine::Texel4, const Params& p) {
        return canvas + engine::texel::Splat(p.amount);
    }
};

// Doubling gives a different result before and after an addition, which makes the order of the
// passes visible.
struct Twice {
    struct Params {};
    static Params Prepare(const Material&) { return {}; }
    static engine::Texel4 Apply(engine::Texel4 canvas, engine::Texel4, const Params&) {
        return canvas * 2.0f;
    }
};

TEST_F(CanvasDrawingTest, EveryPassDrawsInOrderAndSeesThePreviousOne) {
    // The middle pass has no canvas function. Drawing must step over it and still run the pass
    // behind it.
    const engine::Shader* shader = ShaderRegistry::Register(
        engine::Shader("Test/Add Then Double", {{"_Amount", engine::ShaderPropertyType::Float, 0.25f, {}}},
                       {engine::MakeBrushPass<AddAmount>("add"), engine::ShaderPass{"renderer only", nullptr},
                        engine::MakeBrushPass<Twice>("double")}));
    ASSERT_NE(shader, nullptr);
    Material material(shader);
    auto canvas = MakeCanvas(8);
    canvas->Fill({0.1f, 0.1f, 0.1f, 0.1f});
    // The rect covers columns 0 to 3, so column 4 is the first that must stay as it was.
    CanvasDrawing(*canvas).DrawTexture({0, 0, 4, 8}, *Solid(1, 1, kWhite), material);
    EXPECT_FLOAT_EQ(canvas->GetPixel(3, 7).r, 0.7f);  // (0.1 + 0.25) * 2, not 0.1 * 2 + 0.25
    EXPECT_FLOAT_EQ(canvas->GetPixel(4, 7).r, 0.1f);  // outside the rect
}

TEST_F(CanvasDrawingTest, FullTargetCopyStretchesAndReplaces) {
    // 2x2 picture onto a 4x4 canvas: edge texels clamp, inner ones interpolate.
    auto picture = MakeImage(2, 2, [](int x, int y) {
        return Color32{static_cast<std::uint8_t>(x * 255), static_cast<std::uint8_t>(y * 255), 0, 255};
    });
    auto canvas = MakeCanvas(4);
    canvas->Fill({9, 9, 9, 9});
    EXPECT_TRUE(CanvasDrawing::Copy(*picture, *canvas));
    // Pixel i samples the picture at (i + 0.5) / 2 - 0.5, that is -0.25, 0.25, 0.75 and 1.25. The
    // outer two clamp to the edge texels 0 and 1.
    const float expected[4] = {0.0f, 0.25f, 0.75f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(canvas->GetPixel(i, 0).r, expected[i]);
        EXPECT_FLOAT_EQ(canvas->GetPixel(0, i).g, expected[i]);
        // The canvas held alpha 9 before, so exactly 1 shows that a copy replaces the old value
        // and doesn't blend with it.
        EXPECT_FLOAT_EQ(canvas->GetPixel(i, i).a, 1.0f);
    }

    // Same-size canvas to canvas copies exactly, values beyond 0..1 included.
    auto other = MakeCanvas(4);
    other->SetPixel(1, 2, {-3.0f, 7.5f, 0.125f, 2.0f});
    EXPECT_TRUE(CanvasDrawing::Copy(*other, *canvas));
    EXPECT_TRUE(SameTexels(*other, *canvas));

    // A big canvas to a small one, and a canvas onto itself.
    auto big = MakeCanvas(8);
    big->Fill({0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(CanvasDrawing::Copy(*big, *canvas));
    EXPECT_EQ(FindTouched(*canvas, {0.5f, 0.5f, 0.5f, 0.5f}).count, 0);
    EXPECT_TRUE(CanvasDrawing::Copy(*canvas, *canvas));
    EXPECT_EQ(FindTouched(*canvas, {0.5f, 0.5f, 0.5f, 0.5f}).count, 0);
}

TEST_F(CanvasDrawingTest, CanvasDrawnIntoItselfReadsTheOldContent) {
    auto canvas = MakeCanvas(8);
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            canvas->SetPixel(x, y, {static_cast<float>(x), static_cast<float>(y), 0, 1});
        }
    }
    // Shift right by two: every texel must come from the picture before the draw.
    CanvasDrawing(*canvas).DrawTexture({2, 0, 8, 8}, *canvas);
    // Column 7 shows the old column 5. Reading the canvas while writing it would go wrong here:
    // column 4 would pick up column 2 after that had already become 0, and the error would travel
    // on to the right. Column 1 lies outside the rect and keeps its value.
    EXPECT_FLOAT_EQ(canvas->GetPixel(7, 3).r, 5.0f);
    EXPECT_FLOAT_EQ(canvas->GetPixel(2, 3).r, 0.0f);
    EXPECT_FLOAT_EQ(canvas->GetPixel(1, 3).r, 1.0f);
}

TEST_F(CanvasDrawingTest, ReadBackClampsTo8Bits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        std::uint8_t byte;
    };
    // Values are clamped, scaled by 255 and rounded to the nearest: 0.5 gives 127.5 and so 128,
    // 0.499 gives 127.2 and so 127. NaN becomes 0. The constant 0.25 in blue gives 63.75 and so
    // 64.
    const std::vector<Case> cases = {{-1.0f, 0},  {0.0f, 0}, {0.5f, 128}, {0.499f, 127}, {1.0f, 255},
                                     {2.0f, 255}, {nan, 0},  {inf, 255},  {-inf, 0},     {1.0f / 255, 1}};
    // One pixel per case, side by side in a single row.
    auto canvas = RenderTexture::Create(static_cast<int>(cases.size()), 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        canvas->SetPixel(static_cast<int>(i), 0, {cases[i].value, cases[i].value, 0.25f, 1.0f});
    }
    auto image = CanvasDrawing::ReadBack(*canvas);
    ASSERT_TRUE(image);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].value);
        EXPECT_EQ(image->GetPixel32(static_cast<int>(i), 0),
                  (Color32{cases[i].byte, cases[i].byte, 64, 255}));
    }
    // Reading pixels doesn't scale, so a 3x3 image can't take a canvas of 10x1 and the call is
    // refused with an error.
    auto wrongSize = Texture2D::Create(3, 3);
    EXPECT_FALSE(CanvasDrawing::ReadPixels(*canvas, *wrongSize));
    EXPECT_TRUE(mLog.Contains(engine::LogLevel::Error, "cannot read"));
}

TEST_F(CanvasDrawingTest, ProjectionScalesRectsOntoTheTarget) {
    auto canvas = MakeCanvas(1024);
    // A projection of 512 units over 1024 pixels doubles everything, so a rect of 256 units covers
    // pixels 0 to 511 on each axis.
    CanvasDrawing(*canvas, 512.0f, 512.0f).DrawTexture({0, 0, 256, 256}, *Solid(4, 4, kWhite));
    const Touched t = FindTouched(*canvas);
    EXPECT_EQ(t.maxX, 511);
    EXPECT_EQ(t.maxY, 511);
    EXPECT_EQ(t.count, 512 * 512);
}

TEST_F(CanvasDrawingTest, MisuseIsLoggedAndDrawsNothing) {
    auto canvas = MakeCanvas(16);
    auto graphic = Solid(4, 4, kWhite);
    {
        CanvasDrawing drawing(*canvas);
        // Ends the drawing early while the object lives on, so the next draw arrives on an ended
        // drawing.
        drawing.End();
        EXPECT_FALSE(drawing.IsDrawing());
        drawing.DrawTexture({0, 0, 16, 16}, *graphic);
    }
    EXPECT_TRUE(mLog.Contains(engine::LogLevel::Error, "after the drawing ended"));

    auto standard = Material::Create(ShaderRegistry::kStandard);
    CanvasDrawing(*canvas).DrawTexture({0, 0, 16, 16}, *graphic, *standard);
    EXPECT_TRUE(mLog.Contains(engine::LogLevel::Error, "has no canvas pass"));
    CanvasDrawing(*canvas).DrawTexture({0, 0, 16, 16}, *graphic, Material(nullptr));
    // A material without a shader is reported in the same way as a shader without a canvas pass,
    // which brings the count from one to two.
    EXPECT_EQ(mLog.Count("has no canvas pass"), 2);
    EXPECT_EQ(FindTouched(*canvas).count, 0);

    // A projection that isn't a size is logged, but the draw still goes ahead in plain pixels: the
    // 4x4 rect marks 16 of them.
    CanvasDrawing(*canvas, 0.0f, -1.0f).DrawTexture({0, 0, 4, 4}, *graphic);
    EXPECT_TRUE(mLog.Contains(engine::LogLevel::Error, "not a size"));
    EXPECT_EQ(FindTouched(*canvas).count, 16);
}

TEST_F(CanvasDrawingTest, SharedRowsGiveTheSameCanvasAsOneThread) {
    engine::RowPool& pool = engine::RowPool::Shared();
    // The pool is shared by the whole process, so its thread count is remembered here and put back
    // after the two draws.
    const int threads = pool.ThreadCount();
    auto graphic = NonSymmetricGraphic();
    auto brush = Material::Create(ShaderRegistry::kFurrowBrush);
    auto draw = [&](int threadCount) {
        pool.SetThreadCount(threadCount);
        auto canvas = MakeCanvas(512);
        CanvasDrawing drawing(*canvas);
        // Fractional rects, an oblique angle and, further down, a rect that overhangs the canvas
        // vary the work per row, so a row handled differently by another thread would show up.
        for (float degrees : {0.0f, 30.0f, 90.0f}) {
            brush->SetFloat("_Rotation", degrees);
            drawing.DrawTexture({13.5f, 7.25f, 400.0f, 333.0f}, *graphic, *brush);
        }
        drawing.DrawTexture({-50, 300, 600, 100}, *graphic);
        return canvas;
    };
    auto serial = draw(1);
    auto shared = draw(4);
    pool.SetThreadCount(threads);
    EXPECT_TRUE(SameTexels(*serial, *shared));
}

TEST_F(CanvasDrawingTest, DrawsCountAsChanges) {
    auto canvas = MakeCanvas(8);
    // Only an increase is required; how far the version moves per draw is left open.
    const auto before = canvas->Version();
    CanvasDrawing(*canvas).DrawTexture({0, 0, 8, 8}, *Solid(1, 1, kWhite));
    EXPECT_GT(canvas->Version(), before);
}

}  // namespace
