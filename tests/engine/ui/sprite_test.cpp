/*
 * Checks how sprites are made from a whole texture or a rectangle of it, and which rectangles are
 * refused. The source picture stores its own coordinates in its texels, so a cut shows which
 * columns and rows it was taken from.
 */
#include <gtest/gtest.h>

#include "engine/graphics/texture2d.h"
#include "engine/log/log.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"

using namespace engine;

namespace {

// 4 × 3 picture whose texel (x, row from the top) has red x and green row.
std::shared_ptr<Texture2D> Numbered() {
    auto t = Texture2D::Create(4, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x)
            t->SetPixel32(x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0, 255});
    }
    return t;
}

}  // namespace

TEST(SpriteTest, AWholeTextureSpriteSharesTheTexture) {
    auto texture = Numbered();
    auto sprite = Sprite::FromTexture(texture);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->position, glm::vec2(0.0f));
    EXPECT_EQ(sprite->size, glm::vec2(4, 3));
    EXPECT_EQ(sprite->pivot, glm::vec2(0.0f));
    EXPECT_TRUE(sprite->CoversWholeTexture());
    Image image;
    SetImageSprite(image, *sprite);
    EXPECT_EQ(image.Sprite(), texture);
}

TEST(SpriteTest, APartIsCutWithRowsCountedFromTheBottom) {
    auto sprite = Sprite::Create(Numbered(), {1, 0}, {2, 2}, {1, 1});
    ASSERT_TRUE(sprite);
    EXPECT_FALSE(sprite->CoversWholeTexture());
    std::shared_ptr<Texture2D> cut = sprite->Picture();
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->Width(), 2);
    ASSERT_EQ(cut->Height(), 2);
    // The bottom two rows of the picture (rows 1 and 2 from the top), columns 1 and 2.
    EXPECT_EQ(cut->GetPixel32(0, 0), (Color32{1, 1, 0, 255}));
    // Sprite rectangles count y from the bottom but texels count rows from the top, so cut row 0
    // is source row 3 - 0 - 2 = 1, and cut texel (1, 1) is source texel (2, 2).
    EXPECT_EQ(cut->GetPixel32(1, 1), (Color32{2, 2, 0, 255}));
}

TEST(SpriteTest, RectanglesOutsideTheTextureOrNoTextureAreRefused) {
    LogCapture log;
    struct Case {
        glm::vec2 position;
        glm::vec2 size;
    };
    // In turn: starts left of the texture, ends at column 5 of 4, ends at row 4 of 3, and has no
    // width.
    for (Case c : {Case{{-1, 0}, {2, 2}}, Case{{3, 0}, {2, 2}}, Case{{0, 2}, {1, 2}}, Case{{0, 0}, {0, 1}}}) {
        EXPECT_FALSE(Sprite::Create(Numbered(), c.position, c.size)) << c.position.x << "," << c.position.y;
    }
    EXPECT_FALSE(Sprite::FromTexture(nullptr));
    // One error for each of the four rectangles and one for the null texture.
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 5);
}
