/*
 * Exercises the painted canvas of a ground surface: stamping tracks, repairing them over time,
 * clearing, and exporting to PNG. Tests configure a surface through CanvasGround, call its public
 * methods or tick the engine, then read pixels or the canvas version, which tells whether anything
 * was drawn. Texture coordinates run upwards while pixel rows run downwards, so on the 1024-pixel
 * canvas a stamp at v lands around row (1 - v) * 1024. Tests that start several surfaces reset the
 * engine between them.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/canvas_drawing.h"
#include "engine/graphics/png.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/texture2d.h"
#include "tests/game/ground/ground_fixture.h"

using namespace engine;
using game::_frw_CanvasQuality;
using game::Furrow_Object;
using ground_testing::CanvasGround;
using ground_testing::GroundFixture;
using ground_testing::VertexGround;

namespace {

// Counted in the log by the test without a canvas, so it has to change together with the surface's
// own message.
const char* const kNoCanvas =
    "Furrow Object - there is no render texture. Please check if the script works properly or contact the "
    "developer.";

// A single colour looks the same however the picture is scaled onto the canvas, so the tests can
// expect exact pixel values.
std::shared_ptr<Texture2D> Solid(int side, Color32 c) {
    auto t = Texture2D::Create(side, side);
    for (Color32& p : t->Pixels())
        p = c;
    return t;
}

// Relies on a canvas without a starting picture having alpha 0 until it is stamped.
bool Marked(const RenderTexture& canvas, int x, int y) {
    return canvas.GetPixel(x, y).a > 0.0f;
}

/// First and one-past-last marked column on a row, or (-1, -1).
std::pair<int, int> MarkedSpan(const RenderTexture& canvas, int y) {
    // Only the outermost marked columns count: marks at 3 and 9 give (3, 10), whatever lies
    // between them.
    int first = -1;
    int last = -1;
    for (int x = 0; x < canvas.Width(); ++x) {
        if (Marked(canvas, x, y)) {
            if (first < 0)
                first = x;
            last = x + 1;
        }
    }
    return {first, last};
}

class FurrowCanvas : public GroundFixture {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        mDir = std::filesystem::temp_directory_path() / ("furrow_canvas_" + std::to_string(::getpid()));
        std::filesystem::create_directories(mDir);
    }
    void TearDown() override {
        GroundFixture::TearDown();
        std::filesystem::remove_all(mDir);
    }
    // Needs a surface in canvas mode, as a vertex-mode surface has no canvas to refer to. Fetch it
    // again after each StartGround instead of keeping the reference, because it belongs to the
    // surface of that engine.
    RenderTexture& Canvas() { return *Surface()->frw_RenderTex(); }
    /// Canvas changes during each of the next n frames (of the fixture's 1/60 s unless told).
    std::vector<bool> DrawsPerFrame(int n, float frameSeconds = -1.0f) {
        std::vector<bool> drawn;
        for (int i = 0; i < n; ++i) {
            // Compares versions and not pixels: the timing tests repair an empty canvas with a
            // transparent picture, so a draw there leaves no visible change.
            const std::uint64_t before = Canvas().Version();
            mEngine->Tick(frameSeconds);
            drawn.push_back(Canvas().Version() != before);
        }
        return drawn;
    }
    std::filesystem::path mDir;
    std::shared_ptr<Texture2D> mWhite = Solid(8, {255, 255, 255, 255});
};

}  // namespace

TEST_F(FurrowCanvas, StampCoversTheSquareAroundTheTextureCoordinates) {
    Furrow_Object* surface = StartGround(CanvasGround());
    surface->PUBLIC_SHADERtype_CreateTrack({0.5f, 0.5f}, 150.0f, mWhite, nullptr, 0.0f);
    // First, middle and last row of the stamp. The centre is 0.5 * 1024 = 512 and half the size is
    // 75, so it covers 437 up to but not including 587, in rows as in columns.
    for (int row : {437, 512, 586}) {
        EXPECT_EQ(MarkedSpan(Canvas(), row), std::make_pair(437, 587)) << row;
    }
    EXPECT_EQ(MarkedSpan(Canvas(), 436), std::make_pair(-1, -1));
    EXPECT_EQ(MarkedSpan(Canvas(), 587), std::make_pair(-1, -1));
    EXPECT_EQ(Canvas().GetPixel(512, 512), Color(1, 1, 1, 1));
}

TEST_F(FurrowCanvas, CornerStampsAreClipped) {
    const struct {
        glm::vec2 uv;
        // The stamp's farthest row from its corner, and below it the next row, which must stay
        // empty. At the bottom the stamp starts at row 1024 - 75 = 949, so 948 is outside.
        int rowInside;
        int rowOutside;
    } cases[] = {{{0.0f, 0.0f}, 1023 - 74, 1023 - 75},  // bottom-left: centre at pixel (0, 1024)
                 {{0.0f, 1.0f}, 74, 75}};               // top-left: centre at pixel (0, 0)
    for (const auto& c : cases) {
        Furrow_Object* surface = StartGround(CanvasGround());
        surface->PUBLIC_SHADERtype_CreateTrack(c.uv, 150.0f, mWhite, nullptr, 0.0f);
        EXPECT_EQ(MarkedSpan(Canvas(), c.rowInside), std::make_pair(0, 75)) << c.uv.y;
        EXPECT_EQ(MarkedSpan(Canvas(), c.rowOutside), std::make_pair(-1, -1)) << c.uv.y;
        // Counts over the whole canvas, so marks wrapped round to the opposite edges would be
        // noticed. A quarter of the 150-pixel square remains, 75 * 75 = 5625 pixels.
        int marked = 0;
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x)
                marked += Marked(Canvas(), x, y);
        EXPECT_EQ(marked, 75 * 75);
        // Ends this engine before the next round starts another one.
        mEngine.reset();
    }
}

TEST_F(FurrowCanvas, WithoutBrushRotationHasNoEffect) {
    // A graphic with its left half transparent: any turn would move the mark.
    auto half = Solid(8, {255, 255, 255, 255});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            half->SetPixel32(x, y, {0, 0, 0, 0});
    // Filled by the first round, at 0 degrees, and compared with the second. Empty therefore means
    // that nothing has been recorded yet.
    std::vector<float> unturned;
    for (float rotation : {0.0f, 90.0f}) {
        Furrow_Object* surface = StartGround(CanvasGround());
        surface->PUBLIC_SHADERtype_CreateTrack({0.5f, 0.5f}, 64.0f, half, nullptr, rotation);
        std::vector<float> alpha;
        // The whole stamp: 64 pixels centred on 512 cover 480 to 543 both ways.
        for (int y = 480; y < 544; ++y)
            for (int x = 480; x < 544; ++x)
                alpha.push_back(Canvas().GetPixel(x, y).a);
        if (unturned.empty()) {
            unturned = alpha;
        } else {
            EXPECT_EQ(alpha, unturned);
        }
        mEngine.reset();
    }
}

TEST_F(FurrowCanvas, BrushReceivesTheRotationAndDrawsThroughItsPasses) {
    Furrow_Object* surface = StartGround(CanvasGround());
    auto brush = Material::Create(ShaderRegistry::kFurrowBrush);
    brush->SetFloat("_Height", 0.75f);
    surface->PUBLIC_SHADERtype_CreateTrack({0.25f, 0.75f}, 20.0f, mWhite, brush, 33.0f);
    EXPECT_FLOAT_EQ(brush->GetFloat("_Rotation"), 33.0f);
    // Centre of the stamp: column 0.25 * 1024 = 256 and row (1 - 0.75) * 1024 = 256.
    const Color c = Canvas().GetPixel(256, 256);
    EXPECT_FLOAT_EQ(c.r, 0.75f);  // the brush's depth, not the graphic's red
    EXPECT_FLOAT_EQ(c.a, 1.0f);
}

TEST_F(FurrowCanvas, StampWithoutGraphicDrawsNothingButTheBrushKeepsItsRotation) {
    Furrow_Object* surface = StartGround(CanvasGround());
    auto brush = Material::Create(ShaderRegistry::kFurrowBrush);
    const std::uint64_t before = Canvas().Version();
    surface->PUBLIC_SHADERtype_CreateTrack({0.5f, 0.5f}, 150.0f, nullptr, nullptr, 0.0f);
    surface->PUBLIC_SHADERtype_CreateTrack({0.5f, 0.5f}, 150.0f, nullptr, brush, 47.0f);
    // Covers both calls above, with and without a brush. A missing graphic also leaves the surface
    // enabled, unlike a missing canvas.
    EXPECT_EQ(Canvas().Version(), before);
    EXPECT_TRUE(surface->IsEnabled());
    // The rotation is handed to the shared brush before the graphic is looked at.
    EXPECT_FLOAT_EQ(brush->GetFloat("_Rotation"), 47.0f);
}

TEST_F(FurrowCanvas, StampWithoutCanvasLogsEveryTimeAndDisables) {
    Furrow_Object* surface = StartGround(VertexGround(3, 2.0f));
    surface->PUBLIC_SHADERtype_CreateTrack({0.5f, 0.5f}, 10.0f, mWhite, nullptr, 0.0f);
    EXPECT_FALSE(surface->IsEnabled());
    // A direct call still runs on a disabled surface, so the message is logged a second time.
    surface->PUBLIC_SHADERtype_CreateTrack({0.5f, 0.5f}, 10.0f, mWhite, nullptr, 0.0f);
    EXPECT_EQ(mLog.Count(kNoCanvas), 2);
}

TEST_F(FurrowCanvas, RepairAtOrBelow004DrawsEveryFrame) {
    // A frame of 1/60 s is shorter than 0.04 s, so drawing on all five frames, the first included,
    // shows that the interval is not being waited for. The timer stays at exactly 0 because this
    // path does not count.
    for (float interval : {0.04f, 0.0f, -1.0f}) {
        StartGround(CanvasGround([&](Furrow_Object& f) {
            f.frw_SurfaceRepairShader = true;
            f.frw_SurfaceRepairShaderInterval = interval;
            f.frw_CanvasRepairCopy = Solid(4, {0, 0, 0, 0});
        }));
        EXPECT_EQ(DrawsPerFrame(5), std::vector<bool>(5, true)) << interval;
        EXPECT_EQ(Surface()->timerToRepairSurface(), 0.0);
        mEngine.reset();
    }
}

TEST_F(FurrowCanvas, RepairDrawsOnceMoreThanTheIntervalHasPassed) {
    const struct {
        float interval;
        float frameSeconds;
        // Expected result of each frame in turn. The count is tested before the frame's own time
        // is added: with 0.25 s frames the tests see 0, 0.25, 0.5 and 0.75, and only the last is
        // over 0.5. Adding first would draw one frame earlier.
        std::vector<bool> draws;
    } cases[] = {
        // Three frames of 1/60 s add up to just over 0.05: the fourth frame draws, then the count
        // restarts from that frame's own time, so every third frame draws from then on.
        {0.05f, 1.0f / 60.0f, {false, false, false, true, false, false, true, false, false, true}},
        // Frames of 0.25 s reach 0.5 exactly: a count equal to the interval has not passed it.
        {0.5f, 0.25f, {false, false, false, true, false, false, true}},
    };
    for (const auto& c : cases) {
        StartGround(CanvasGround([&](Furrow_Object& f) {
            f.frw_SurfaceRepairShader = true;
            f.frw_SurfaceRepairShaderInterval = c.interval;
            f.frw_CanvasRepairCopy = Solid(4, {0, 0, 0, 0});
        }));
        EXPECT_EQ(DrawsPerFrame(static_cast<int>(c.draws.size()), c.frameSeconds), c.draws) << c.interval;
        // Both lists end on a frame that draws. The count is cleared there and the frame's time
        // added afterwards, leaving exactly one frame's worth.
        EXPECT_DOUBLE_EQ(Surface()->timerToRepairSurface(), static_cast<double>(c.frameSeconds))
            << c.interval;
        mEngine.reset();
    }
}

TEST_F(FurrowCanvas, RepairFadesStampsThroughTheRepairBrush) {
    auto brush = Material::Create(ShaderRegistry::kRepairBrush);
    brush->SetFloat("_Opacity", 0.5f);
    Furrow_Object* surface = StartGround(CanvasGround([&](Furrow_Object& f) {
        f.frw_SurfaceRepairShader = true;
        // An interval of 0 repairs on every frame, so each Frames(1) below is exactly one pass of
        // the brush.
        f.frw_SurfaceRepairShaderInterval = 0.0f;
        f.frw_CanvasRepairCopy = Solid(4, {0, 0, 0, 0});
        f.frw_RepairBrushType = brush;
    }));
    surface->PUBLIC_SHADERtype_CreateTrack({0.5f, 0.5f}, 50.0f, mWhite, nullptr, 0.0f);
    Frames(1);
    // Each pass at opacity 0.5 goes halfway to the transparent repair picture, so the alpha runs
    // 1, 0.5, 0.25. The fade is gradual and depends on the number of passes.
    EXPECT_FLOAT_EQ(Canvas().GetPixel(512, 512).a, 0.5f);
    Frames(1);
    EXPECT_FLOAT_EQ(Canvas().GetPixel(512, 512).a, 0.25f);
}

TEST_F(FurrowCanvas, NoRepairPictureMeansNoDrawAndTheTimerKeepsItsValue) {
    auto picture = Solid(4, {0, 0, 0, 0});
    Furrow_Object* surface = StartGround(CanvasGround([&](Furrow_Object& f) {
        f.frw_SurfaceRepairShader = true;
        f.frw_SurfaceRepairShaderInterval = 0.5f;
        f.frw_CanvasRepairCopy = picture;
    }));
    // About 0.033 s, enough for the timer to leave zero and far too little to reach the 0.5 s
    // interval.
    Frames(2);
    const double kept = surface->timerToRepairSurface();
    EXPECT_GT(kept, 0.0);
    surface->frw_CanvasRepairCopy = nullptr;
    // Forty frames are about 0.67 s, so a timer that kept counting without a picture would pass
    // the interval. The exact comparison below shows that it is left alone, neither advanced nor
    // cleared.
    EXPECT_EQ(DrawsPerFrame(40), std::vector<bool>(40, false));
    EXPECT_EQ(surface->timerToRepairSurface(), kept);
    // Repair off keeps it too.
    surface->frw_CanvasRepairCopy = picture;
    surface->frw_SurfaceRepairShader = false;
    Frames(5);
    EXPECT_EQ(surface->timerToRepairSurface(), kept);
}

TEST_F(FurrowCanvas, ClearRestoresTheStartingPicture) {
    auto start = Solid(16, {0, 40, 0, 40});
    // A repair brush that only half restores: a clear drawn through it would not give the picture.
    auto brush = Material::Create(ShaderRegistry::kRepairBrush);
    brush->SetFloat("_Opacity", 0.5f);
    Furrow_Object* surface = StartGround(CanvasGround([&](Furrow_Object& f) {
        f.frw_Canvas = start;
        f.frw_SurfaceRepairShader = true;
        f.frw_SurfaceRepairShaderInterval = 0.0f;
        // Differs from the starting picture, so a clear that used the repair picture by mistake
        // would be caught as well.
        f.frw_CanvasRepairCopy = Solid(4, {200, 0, 0, 0});
        f.frw_RepairBrushType = brush;
    }));
    // A copy, because the repair passes and the stamp below change the canvas itself.
    const std::vector<float> initial(Canvas().Data().begin(), Canvas().Data().end());
    Frames(2);
    surface->PUBLIC_SHADERtype_CreateTrack({0.3f, 0.6f}, 90.0f, mWhite, nullptr, 0.0f);
    surface->PUBLIC_SHADERtype_ClearCanvasContent();
    // Compares the raw floats exactly: a clear must replace the content, leaving no trace of the
    // repairs or the stamp. Both ranges have the same length, being the same canvas at two
    // moments.
    EXPECT_TRUE(std::equal(initial.begin(), initial.end(), Canvas().Data().begin()));
}

TEST_F(FurrowCanvas, ClearWithoutStartingPictureDrawsNothing) {
    Furrow_Object* surface = StartGround(CanvasGround());
    surface->PUBLIC_SHADERtype_CreateTrack({0.5f, 0.5f}, 90.0f, mWhite, nullptr, 0.0f);
    // Taken after the stamp, so the equal version below means that the stamp is still there:
    // without a starting picture there is nothing to go back to.
    const std::uint64_t before = Canvas().Version();
    surface->PUBLIC_SHADERtype_ClearCanvasContent();
    EXPECT_EQ(Canvas().Version(), before);
}

TEST_F(FurrowCanvas, ExportWritesThePngOfTheCanvasClampedTo8Bits) {
    Furrow_Object* surface =
        StartGround(CanvasGround([](Furrow_Object& f) { f.frw_CanvasQuality = _frw_CanvasQuality::x128; }));
    // The canvas holds floats outside 0 to 1, which a PNG cannot. Values above 1 and below 0 are
    // written here to reach both ends of the clamping.
    Canvas().SetPixel(3, 5, Color(1.5f, -0.25f, 0.3f, 1.0f));
    Canvas().SetPixel(127, 127, Color(0.5f, 0.0f, 2.0f, 0.2f));
    const std::string path = (mDir / "canvas.png").string();
    surface->PUBLIC_SHADERtype_SaveSurfaceCanvas(path);
    auto image = Png::Load(path);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->Width(), 128);
    ASSERT_EQ(image->Height(), 128);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            // Same x and y on both sides, so an export that flipped the rows would fail on these
            // two pixels.
            ASSERT_EQ(image->GetPixel32(x, y), Color32::FromColor(Canvas().GetPixel(x, y).Clamped01()))
                << x << "," << y;
        }
    }
    // Fixed numbers, independent of the conversion used in the loop: 1.5 clamps to 255, -0.25 to
    // 0, and 0.3 * 255 = 76.5 rounds up to 77.
    EXPECT_EQ(image->GetPixel32(3, 5), (Color32{255, 0, 77, 255}));
    // Writing again replaces the file.
    Canvas().Fill(Color(0, 0, 0, 1));
    surface->PUBLIC_SHADERtype_SaveSurfaceCanvas(path);
    EXPECT_EQ(Png::Load(path)->GetPixel32(3, 5), (Color32{0, 0, 0, 255}));
}

TEST_F(FurrowCanvas, ExportFailuresAndNonCanvasCases) {
    Furrow_Object* surface =
        StartGround(CanvasGround([](Furrow_Object& f) { f.frw_CanvasQuality = _frw_CanvasQuality::x128; }));
    // An empty path is not treated as an error: nothing is logged at that level.
    surface->PUBLIC_SHADERtype_SaveSurfaceCanvas("");
    EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0);

    // The folder in the middle does not exist and the export does not create it, so opening the
    // file fails. That is logged once and leaves the surface enabled.
    const std::string unwritable = (mDir / "no_such_dir" / "canvas.png").string();
    surface->PUBLIC_SHADERtype_SaveSurfaceCanvas(unwritable);
    EXPECT_EQ(mLog.Count("Furrow_Object error while writing canvas data"), 1);
    EXPECT_FALSE(std::filesystem::exists(unwritable));
    EXPECT_TRUE(surface->IsEnabled());
    mEngine.reset();

    // A vertex-mode surface has no canvas to export.
    Furrow_Object* vertex = StartGround(VertexGround(3, 2.0f));
    const std::string path = (mDir / "vertex.png").string();
    vertex->PUBLIC_SHADERtype_SaveSurfaceCanvas(path);
    EXPECT_FALSE(std::filesystem::exists(path));
}
