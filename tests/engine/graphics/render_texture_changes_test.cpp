#include <gtest/gtest.h>

#include "engine/graphics/canvas_drawing.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/texture2d.h"

using engine::RenderTexture;
using engine::TexelRect;

namespace {

// One consumer of a canvas's changes, as the renderer is: it remembers the version it last
// brought itself up to.
struct Consumer {
    // Up to date from the start, as the renderer is after its first whole upload.
    explicit Consumer(const RenderTexture& c) : canvas(c), seen(c.Version()) {
        (void)canvas.ChangedSince(seen);
    }
    const RenderTexture& canvas;
    std::uint64_t seen;
    TexelRect Update() {
        const TexelRect changed = canvas.ChangedSince(seen);
        seen = canvas.Version();
        return changed;
    }
};

// The renderer uploads exactly the rectangle the canvas reports: every way of changing texels must
// be covered by it, and what a consumer has seen is not reported to it again.
TEST(RenderTextureChanges, EveryChangeIsCoveredAndWhatWasSeenIsNotReportedAgain) {
    auto canvas = RenderTexture::Create(64, 32);
    ASSERT_TRUE(canvas);
    Consumer renderer{*canvas};
    EXPECT_TRUE(renderer.Update().Empty());

    canvas->SetPixel(5, 7, {1, 0, 0, 1});
    EXPECT_EQ(renderer.Update(), (TexelRect{5, 7, 6, 8}));
    EXPECT_TRUE(renderer.Update().Empty());

    auto graphic = engine::Texture2D::Create(4, 4);
    ASSERT_TRUE(graphic);
    {
        engine::CanvasDrawing drawing(*canvas);
        drawing.DrawTexture({10, 4, 4, 4}, *graphic);
        drawing.DrawTexture({60, 28, 8, 8}, *graphic);  // half outside: clipped
    }
    EXPECT_EQ(renderer.Update(), (TexelRect{10, 4, 64, 32}));

    canvas->SetPixel(-1, 3, {1, 1, 1, 1});  // outside: no change
    EXPECT_TRUE(renderer.Update().Empty());

    const TexelRect whole{0, 0, 64, 32};
    canvas->Fill({0, 0, 0, 0});
    EXPECT_EQ(renderer.Update(), whole);
    canvas->Row(3)[0] = 1.0f;  // raw access: only the caller knows where
    canvas->MarkChanged();
    EXPECT_EQ(renderer.Update(), whole);
    canvas->SetPixel(1, 1, {1, 0, 0, 0});
    EXPECT_EQ(renderer.Update(), (TexelRect{1, 1, 2, 2})) << "the raw change was seen already";
    canvas->MarkChanged();
    canvas->SetPixel(1, 1, {1, 0, 0, 0});
    EXPECT_EQ(renderer.Update(), whole) << "a raw change not seen yet covers the canvas";
    ASSERT_TRUE(engine::CanvasDrawing::Copy(*graphic, *canvas));
    EXPECT_EQ(renderer.Update(), whole);
}

// A second consumer (another view, an exporter) sees the same changes whatever the first one read,
// and one that lags behind past the log's length gets a rectangle covering all it missed.
TEST(RenderTextureChanges, ConsumersAtDifferentVersionsEachSeeWhatTheyMissed) {
    auto canvas = RenderTexture::Create(64, 64);
    ASSERT_TRUE(canvas);
    Consumer often{*canvas};
    Consumer seldom{*canvas};
    canvas->SetPixel(2, 3, {1, 0, 0, 1});
    EXPECT_EQ(often.Update(), (TexelRect{2, 3, 3, 4}));
    canvas->SetPixel(9, 9, {1, 0, 0, 1});
    EXPECT_EQ(often.Update(), (TexelRect{9, 9, 10, 10}));
    EXPECT_EQ(seldom.Update(), (TexelRect{2, 3, 10, 10}));

    for (int i = 0; i < 3 * 8; ++i) {
        canvas->SetPixel(20 + i, 20, {1, 0, 0, 1});
        EXPECT_EQ(often.Update(), (TexelRect{20 + i, 20, 21 + i, 21}));
    }
    const TexelRect missed{20, 20, 44, 21};
    const TexelRect reported = seldom.Update();
    EXPECT_EQ(engine::Join(reported, missed), reported) << "at least what it missed";
    EXPECT_TRUE(often.Update().Empty());

    for (int i = 0; i < 3 * 8; ++i) {
        canvas->SetPixel(40 + i, 50, {1, 0, 0, 1});
    }
    EXPECT_EQ(often.Update(), (TexelRect{40, 50, 64, 51})) << "many changes between two reads: those only";
}

}  // namespace
