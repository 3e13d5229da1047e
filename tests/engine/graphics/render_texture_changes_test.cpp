#include <gtest/gtest.h>

#include "engine/graphics/canvas_drawing.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/texture2d.h"

using engine::RenderTexture;
using engine::TexelRect;

namespace {

// The renderer uploads exactly the rectangle the canvas reports: every way of changing texels must
// be covered by it, and a take must start the record afresh.
TEST(RenderTextureChanges, EveryChangeIsCoveredAndATakeStartsAfresh) {
    auto canvas = RenderTexture::Create(64, 32);
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->TakeChangedRect().Empty());

    canvas->SetPixel(5, 7, {1, 0, 0, 1});
    EXPECT_EQ(canvas->TakeChangedRect(), (TexelRect{5, 7, 6, 8}));
    EXPECT_TRUE(canvas->TakeChangedRect().Empty());

    auto graphic = engine::Texture2D::Create(4, 4);
    ASSERT_TRUE(graphic);
    {
        engine::CanvasDrawing drawing(*canvas);
        drawing.DrawTexture({10, 4, 4, 4}, *graphic);
        drawing.DrawTexture({60, 28, 8, 8}, *graphic);  // half outside: clipped
    }
    EXPECT_EQ(canvas->TakeChangedRect(), (TexelRect{10, 4, 64, 32}));

    canvas->SetPixel(-1, 3, {1, 1, 1, 1});  // outside: no change
    EXPECT_TRUE(canvas->TakeChangedRect().Empty());

    const TexelRect whole{0, 0, 64, 32};
    canvas->Fill({0, 0, 0, 0});
    EXPECT_EQ(canvas->TakeChangedRect(), whole);
    canvas->Row(3)[0] = 1.0f;  // raw access: only the caller knows where
    canvas->MarkChanged();
    canvas->SetPixel(1, 1, {1, 0, 0, 0});
    EXPECT_EQ(canvas->TakeChangedRect(), whole);
    ASSERT_TRUE(engine::CanvasDrawing::Copy(*graphic, *canvas));
    EXPECT_EQ(canvas->TakeChangedRect(), whole);
}

}  // namespace
