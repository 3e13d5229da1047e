#include "engine/graphics/canvas_repair.h"

#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "engine/graphics/shader_registry.h"
#include "tests/engine/graphics/canvas_test_support.h"

namespace {

using canvas_test::MakeImage;
using engine::CanvasDrawing;
using engine::CanvasRepair;
using engine::Material;
using engine::RenderTexture;
using engine::ShaderRegistry;

// The sizes are compared first, since memcmp over the length of a would otherwise read past the
// end of a shorter b.
bool SameBits(const RenderTexture& a, const RenderTexture& b) {
    return a.Data().size() == b.Data().size() &&
           std::memcmp(a.Data().data(), b.Data().data(), a.Data().size_bytes()) == 0;
}

// Channel values stay below 40 of 255, about 0.15, so the picture is dim and the stamps stand out
// from it. One random number serves both green and alpha.
std::shared_ptr<engine::Texture2D> Picture(int side, unsigned seed) {
    std::mt19937 random(seed);
    return MakeImage(side, side, [&](int, int) {
        const auto v = static_cast<std::uint8_t>(random() % 40);
        return engine::Color32{0, v, 0, v};
    });
}

int AllTiles(const RenderTexture& canvas) {
    return canvas.TilesX() * canvas.TilesY();
}

struct RepairCase {
    int canvasSide;
    int pictureSide;
    float opacity;
    /// The canvas starts through Fill (recorded clean unseen) instead of Copy and Prepare.
    bool filled;
};

// Tiles recorded clean are skipped; every draw must still give what a whole pass gives, bit for
// bit, through stamps, single texels, raw writes outside the record, clears and picture edits.
TEST(CanvasRepair, GivesTheWholePassBitForBit) {
    const RepairCase cases[] = {{100, 25, 0.02f, false}, {256, 256, 0.5f, false}, {96, 40, 1.0f, false},
                                {64, 64, 0.0f, false},   {100, 25, 0.02f, true},  {200, 33, 0.5f, true},
                                {64, 64, 1.0f, true}};
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canvasSide << (c.filled ? " filled" : " prepared"));
        const auto picture = Picture(c.pictureSide, 3);
        const auto graphic = canvas_test::Solid(16, 16, {30, 30, 30, 200});
        auto brush = Material::Create(ShaderRegistry::kFurrowBrush);
        auto repairBrush = Material::Create(ShaderRegistry::kRepairBrush);
        repairBrush->SetFloat("_Opacity", c.opacity);
        auto ours = canvas_test::MakeCanvas(c.canvasSide);
        auto whole = canvas_test::MakeCanvas(c.canvasSide);
        CanvasDrawing::Copy(*picture, *whole);
        CanvasRepair repair;
        if (c.filled) {
            repair.Fill(*ours, picture);
            ASSERT_TRUE(SameBits(*ours, *whole)) << "Fill draws what Copy draws";
        } else {
            CanvasDrawing::Copy(*picture, *ours);
            repair.Prepare(*ours, picture);
        }
        std::mt19937 random(7);
        std::uniform_real_distribution<float> at(-10.0f, static_cast<float>(c.canvasSide));
        for (int round = 0; round < 40; ++round) {
            const float x = at(random);
            const float y = at(random);
            brush->SetFloat("_Rotation", static_cast<float>(round * 23));
            for (RenderTexture* canvas : {ours.get(), whole.get()}) {
                CanvasDrawing drawing(*canvas);
                if (round % 3 != 2) {
                    drawing.DrawTexture({x, y, 20.0f, 12.0f}, *graphic, *brush);
                }
                if (round % 7 == 3) {
                    canvas->SetPixel(static_cast<int>(y) & 31, 5, {0.3f, 0.2f, 0.1f, 1.0f});
                }
                if (round == 11) {
                    canvas->Row(c.canvasSide - 1)[0] = 0.75f;  // raw write, recorded only as "changed"
                    canvas->MarkChanged();
                }
                if (round == 20) {
                    drawing.DrawTexture({0.0f, 0.0f, 1.0f * c.canvasSide, 1.0f * c.canvasSide}, *picture);
                }
            }
            if (round == 30) {
                picture->SetPixel32(0, 0, {0, 255, 0, 255});  // the picture itself changes
            }
            repair.Draw(*ours, picture, *repairBrush);
            CanvasDrawing(*whole).DrawTexture({0.0f, 0.0f, 1.0f * c.canvasSide, 1.0f * c.canvasSide},
                                              *picture, *repairBrush);
            ASSERT_TRUE(SameBits(*ours, *whole)) << "round " << round;
        }
    }
}

TEST(CanvasRepair, CostFollowsTheMarks) {
    const auto picture = Picture(64, 5);
    auto canvas = canvas_test::MakeCanvas(256);
    CanvasDrawing::Copy(*picture, *canvas);
    auto repairBrush = Material::Create(ShaderRegistry::kRepairBrush);
    repairBrush->SetFloat("_Opacity", 0.25f);
    CanvasRepair repair;
    repair.Prepare(*canvas, picture);
    repair.Draw(*canvas, picture, *repairBrush);
    EXPECT_EQ(repair.LastTiles(), 0) << "a canvas equal to its picture needs no repair";
    {
        auto filled = canvas_test::MakeCanvas(256);
        CanvasRepair fresh;
        fresh.Fill(*filled, picture);
        fresh.Draw(*filled, picture, *repairBrush);
        EXPECT_EQ(fresh.LastTiles(), 0) << "a filled canvas needs no repair";
    }

    // A small stamp across a tile corner: four tiles, until the repair has brought them back.
    auto brush = Material::Create(ShaderRegistry::kFurrowBrush);
    CanvasDrawing(*canvas).DrawTexture({60.0f, 60.0f, 8.0f, 8.0f}, *canvas_test::Solid(4, 4, {0, 0, 0, 255}),
                                       *brush);
    int draws = 0;
    do {
        repair.Draw(*canvas, picture, *repairBrush);
        EXPECT_LE(repair.LastTiles(), 4);
        ++draws;
    } while (repair.LastTiles() > 0 && draws < 100);
    EXPECT_GT(draws, 1);
    EXPECT_EQ(repair.LastTiles(), 0) << "repaired tiles are recorded clean again";

    // Any other brush is drawn whole, as CanvasDrawing draws it.
    repair.Draw(*canvas, picture, *brush);
    EXPECT_EQ(repair.LastTiles(), AllTiles(*canvas));
}

TEST(RenderTexture, ChangedRectAndDirtyTilesFollowEveryWrite) {
    auto canvas = canvas_test::MakeCanvas(100);  // 4 × 4 tiles, the last ones 4 texels wide
    ASSERT_EQ(canvas->TilesX(), 4);
    EXPECT_EQ(canvas->TileRect(15), (engine::TexelRect{96, 96, 100, 100}));
    std::uint64_t seen = canvas->Version();
    for (int i = 0; i < AllTiles(*canvas); ++i) {
        canvas->ForgetTile(i);
    }
    auto dirtyCount = [&] {
        int n = 0;
        for (std::uint8_t d : canvas->DirtyTiles()) {
            n += d;
        }
        return n;
    };
    EXPECT_EQ(dirtyCount(), 0);
    canvas->SetPixel(40, 70, {1, 1, 1, 1});
    EXPECT_EQ(dirtyCount(), 1);
    EXPECT_EQ(canvas->DirtyTiles()[2 * 4 + 1], 1);
    canvas->MarkRestoredRect({0, 0, 10, 10});
    EXPECT_EQ(dirtyCount(), 1) << "a restoring write leaves the tiles to its writer";
    EXPECT_EQ(canvas->ChangedSince(seen), (engine::TexelRect{0, 0, 41, 71}));
    seen = canvas->Version();
    EXPECT_TRUE(canvas->ChangedSince(seen).Empty());
    canvas->MarkChanged();
    EXPECT_EQ(dirtyCount(), AllTiles(*canvas)) << "an untracked change may have touched any tile";
    EXPECT_EQ(canvas->ChangedSince(seen), (engine::TexelRect{0, 0, 100, 100}));
}

}  // namespace

// A canvas kept in bytes repairs by whole steps: a step of a fraction of the way that rounds back
// to where it was must still move, or old marks would stay a few steps short of the picture for
// good and their tiles would be repaired at every draw.
TEST(CanvasRepair, ByteCanvasComesAllTheWayBackToItsPicture) {
    const auto picture = Picture(64, 5);
    auto canvas = RenderTexture::Create(128, 128, engine::CanvasFormat::Unorm8);
    CanvasDrawing::Copy(*picture, *canvas);
    auto repairBrush = Material::Create(ShaderRegistry::kRepairBrush);
    repairBrush->SetFloat("_Opacity", 0.15f);
    CanvasRepair repair;
    repair.Prepare(*canvas, picture);
    repair.Draw(*canvas, picture, *repairBrush);
    EXPECT_EQ(repair.LastTiles(), 0) << "the copied picture is clean at once";
    const auto clean = CanvasDrawing::ReadBack(*canvas);

    auto brush = Material::Create(ShaderRegistry::kFurrowBrush);
    brush->SetFloat("_Height", 0.6f);
    CanvasDrawing(*canvas).DrawTexture({20.0f, 20.0f, 50.0f, 30.0f},
                                       *canvas_test::Solid(4, 4, {0, 0, 0, 255}), *brush);
    int draws = 0;
    do {
        repair.Draw(*canvas, picture, *repairBrush);
        ++draws;
    } while (repair.LastTiles() > 0 && draws < 200);
    EXPECT_LT(draws, 60);
    const auto back = CanvasDrawing::ReadBack(*canvas);
    EXPECT_TRUE(std::equal(back->Pixels().begin(), back->Pixels().end(), clean->Pixels().begin()));
}

// A repair spread over frames (Start, then a few tiles per Continue) must leave every texel and
// tile flag as the same repair done at once when it fell due, however stamps, single texels,
// clears, read-backs, copies, draws of the canvas into itself and the next repair interleave with
// the tiles still waiting; on float and byte canvases, while the picture changes, from a picture
// (resampled as its tiles are repaired) and from a canvas (resampled when the repair falls due).
TEST(CanvasRepair, SpreadRepairGivesTheBitsOfTheRepairDoneAtOnce) {
    for (const auto& row :
         {std::pair{engine::CanvasFormat::Float32, false}, std::pair{engine::CanvasFormat::Unorm8, false},
          std::pair{engine::CanvasFormat::Float32, true}}) {
        // Named plainly, not bound: clang 14 cannot capture structured bindings in a lambda.
        const engine::CanvasFormat format = row.first;
        const bool fromCanvas = row.second;
        SCOPED_TRACE(testing::Message() << (format == engine::CanvasFormat::Float32 ? "floats" : "bytes")
                                        << (fromCanvas ? ", canvas picture" : ", picture"));
        const auto image = Picture(40, 9);
        std::shared_ptr<RenderTexture> canvasPicture;
        if (fromCanvas) {
            canvasPicture = canvas_test::MakeCanvas(40);
            CanvasDrawing::Copy(*image, *canvasPicture);
        }
        const std::shared_ptr<const engine::Texture> picture =
            fromCanvas ? std::shared_ptr<const engine::Texture>(canvasPicture) : image;
        const auto graphic = canvas_test::Solid(16, 16, {30, 60, 30, 230});
        auto brush = Material::Create(ShaderRegistry::kFurrowBrush);
        auto repairBrush = Material::Create(ShaderRegistry::kRepairBrush);
        repairBrush->SetFloat("_Opacity", 0.3f);
        const int side = 160;  // 5 × 5 tiles
        auto spread = RenderTexture::Create(side, side, format);
        auto atOnce = RenderTexture::Create(side, side, format);
        CanvasRepair spreadRepair;
        CanvasRepair onceRepair;
        spreadRepair.Fill(*spread, picture);
        onceRepair.Fill(*atOnce, picture);
        auto same = [&](const char* what, int round) {
            const auto a = CanvasDrawing::ReadBack(*spread);
            const auto b = CanvasDrawing::ReadBack(*atOnce);
            spread->SettleAll();
            ASSERT_EQ(std::memcmp(spread->RawTexels(0, 0), atOnce->RawTexels(0, 0),
                                  RenderTexture::BytesFor(side, side, format)),
                      0)
                << what << ", round " << round;
            ASSERT_TRUE(std::equal(a->Pixels().begin(), a->Pixels().end(), b->Pixels().begin()));
            ASSERT_EQ(spread->DirtyTiles(), atOnce->DirtyTiles()) << what << ", round " << round;
        };
        std::mt19937 random(21);
        std::uniform_real_distribution<float> at(-8.0f, static_cast<float>(side));
        int waitedAtADraw = 0;
        for (int round = 0; round < 60; ++round) {
            // A few frames: marks, and each frame a few tiles of the spread repair.
            for (int frame = 0; frame < 3; ++frame) {
                const float x = at(random);
                const float y = at(random);
                const int op = static_cast<int>(random() % 8);
                brush->SetFloat("_Rotation", static_cast<float>(random() % 4 == 0 ? 0 : round * 17));
                for (RenderTexture* canvas : {spread.get(), atOnce.get()}) {
                    CanvasDrawing drawing(*canvas);
                    drawing.DrawTexture({x, y, 18.0f, 14.0f}, *graphic, *brush);
                    if (op == 1) {
                        canvas->SetPixel(static_cast<int>(x) & 127, static_cast<int>(y) & 127,
                                         {0.4f, 0.1f, 0, 1});
                    } else if (op == 2) {
                        canvas->ClearRect({static_cast<int>(x), static_cast<int>(y), static_cast<int>(x) + 9,
                                           static_cast<int>(y) + 40});
                    } else if (op == 3) {
                        drawing.DrawTexture({x, y, 30.0f, 30.0f}, *canvas, *brush);  // the canvas into itself
                    }
                }
                if (op == 4) {
                    EXPECT_EQ(spread->GetPixel(static_cast<int>(x), static_cast<int>(y)),
                              atOnce->GetPixel(static_cast<int>(x), static_cast<int>(y)));
                } else if (op == 5) {
                    auto a = RenderTexture::Create(side, side, format);
                    auto b = RenderTexture::Create(side, side, format);
                    CanvasDrawing::Copy(*spread, *a);
                    CanvasDrawing::Copy(*atOnce, *b);
                    ASSERT_EQ(std::memcmp(a->RawTexels(0, 0), b->RawTexels(0, 0),
                                          RenderTexture::BytesFor(side, side, format)),
                              0);
                } else if (op == 6) {
                    same("a read-back", round);
                }
                if (round == 25 && frame == 1) {
                    // The picture changes while tiles wait; they keep the picture of their repair.
                    if (fromCanvas) {
                        canvasPicture->SetPixel(3, 3, {0, 0.8f, 0, 0.8f});
                    } else {
                        image->SetPixel32(3, 3, {0, 200, 0, 200});
                    }
                }
                spreadRepair.Continue(*spread, 2, 1);
            }
            waitedAtADraw += spread->Deferred() ? 1 : 0;
            spreadRepair.Start(*spread, picture, *repairBrush);  // finishes the last one first
            onceRepair.Draw(*atOnce, picture, *repairBrush);
            ASSERT_EQ(spreadRepair.LastTiles(), onceRepair.LastTiles()) << "round " << round;
        }
        while (spreadRepair.Continue(*spread, 3, 2) > 0) {
        }
        same("the end", 60);
        EXPECT_GT(waitedAtADraw, 5) << "some repairs were still waiting when the next fell due";
    }
}
