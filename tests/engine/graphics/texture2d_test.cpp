/*
 * Checks a texture's creation limits, clamped reads, ignored outside writes, version counter and
 * bilinear sampling. Pixel rows count from the top while the sampler's v counts from the bottom,
 * so the same image is addressed in two vertical directions.
 */
#include "engine/graphics/texture2d.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "tests/engine/graphics/canvas_test_support.h"

using engine::Color;
using engine::Color32;
using engine::Texture2D;

namespace {

TEST(Texture2D, CreationChecksTheSize) {
    engine::LogCapture log;
    auto image = Texture2D::Create(3, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Pixels().size(), 6u);
    EXPECT_EQ(image->GetPixel32(2, 1), (Color32{0, 0, 0, 0}));
    // Each of the three bad sizes logs one error, which gives the count of 3 below.
    for (auto [w, h] : {std::pair{0, 4}, {4, -1}, {Texture2D::kMaxSide + 1, 1}}) {
        EXPECT_FALSE(Texture2D::Create(w, h));
    }
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 3);
}

TEST(Texture2D, PixelsClampOnReadAndIgnoreWritesOutside) {
    auto image = canvas_test::MakeImage(2, 2, [](int x, int y) {
        return Color32{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 9};
    });
    // The nearest pixel to (-5, 9) in a 2 × 2 image is (0, 1).
    EXPECT_EQ(image->GetPixel32(-5, 9), (Color32{0, 1, 7, 9}));
    const auto version = image->Version();
    image->SetPixel32(2, 0, Color32{99, 99, 99, 99});
    image->SetPixel32(0, -1, Color32{99, 99, 99, 99});
    EXPECT_EQ(image->Version(), version);
    image->SetPixel(1, 1, Color(1.0f, 0.5f, -2.0f, 3.0f));
    // Channels are held to the range 0 to 1: 0.5 × 255 = 127.5 rounds up to 128, -2 gives 0 and 3
    // gives 255.
    EXPECT_EQ(image->GetPixel32(1, 1), (Color32{255, 128, 0, 255}));
    EXPECT_GT(image->Version(), version);
}

TEST(Texture2D, BilinearSampleCountsVUpward) {
    // Top row red, bottom row blue.
    auto image = canvas_test::MakeImage(2, 2, [](int, int y) {
        return y == 0 ? Color32{255, 0, 0, 255} : Color32{0, 0, 255, 255};
    });
    EXPECT_EQ(image->SampleBilinear(0.25f, 0.75f), Color(1, 0, 0, 1));  // centre of the top-left texel
    EXPECT_EQ(image->SampleBilinear(0.75f, 0.25f), Color(0, 0, 1, 1));
    const Color middle = image->SampleBilinear(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(middle.r, 0.5f);
    EXPECT_FLOAT_EQ(middle.b, 0.5f);
    EXPECT_EQ(image->SampleBilinear(-3.0f, 7.0f), Color(1, 0, 0, 1));  // clamped to the edge
}

}  // namespace
