#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "platform/gpu/ground_grid.h"
#include "platform/gpu/half_float.h"
#include "platform/gpu/render_quality.h"

namespace {

using platform::gpu::CanvasPrecision;
using platform::gpu::RenderQuality;

// The canvas goes up as half floats: rounding to nearest even, the subnormal range and the edges.
TEST(HalfFloat, RoundsToNearestEvenAndKeepsTheEdges) {
    const struct {
        float in;
        std::uint16_t out;
    } cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3c00},
        {0.5f, 0x3800},
        {-2.0f, 0xc000},
        {65504.0f, 0x7bff},               // the largest half
        {65520.0f, 0x7c00},               // rounds past it: infinity
        {1.0f + 1.0f / 2048.0f, 0x3c00},  // half-way between 1 and the next half: to even
        {1.0f + 3.0f / 2048.0f, 0x3c02},  // half-way, odd below: up to even
        {std::ldexp(1.0f, -24), 0x0001},  // smallest subnormal half
        {std::ldexp(1.0f, -26), 0x0000},  // below half of it: zero
        {std::ldexp(1.0f, -14), 0x0400},  // smallest normal half
        {std::numeric_limits<float>::infinity(), 0x7c00},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::gpu::FloatToHalf(c.in), c.out) << c.in;
    }
    const std::uint16_t nan = platform::gpu::FloatToHalf(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(nan & 0x7c00, 0x7c00);
    EXPECT_NE(nan & 0x03ff, 0);
}

// Fine and even near the centre (a groove there needs it), symmetric, and out to the reach.
TEST(GroundGrid, FineAtTheCentreGrowingOutToTheReach) {
    const platform::gpu::GroundGridSettings settings;
    const std::vector<float> lines = platform::gpu::GroundGridLines(settings);
    ASSERT_EQ(lines.size() % 2, 1u);
    const size_t middle = lines.size() / 2;
    EXPECT_EQ(lines[middle], 0.0f);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_FLOAT_EQ(lines[i], -lines[lines.size() - 1 - i]);
    }
    for (int k = 1; k <= settings.innerSteps; ++k) {
        EXPECT_NEAR(lines[middle + static_cast<size_t>(k)] - lines[middle + static_cast<size_t>(k) - 1],
                    settings.innerStep, 1e-4f);
    }
    for (size_t i = middle + 1; i + 1 < lines.size(); ++i) {
        EXPECT_GE(lines[i + 1] - lines[i], lines[i] - lines[i - 1] - 1e-4f);
    }
    EXPECT_GE(lines.back(), settings.reach);

    const platform::gpu::GroundGrid grid = platform::gpu::MakeGroundGrid(settings);
    EXPECT_EQ(grid.offsets.size(), lines.size() * lines.size());
    EXPECT_EQ(grid.triangles.size(), (lines.size() - 1) * (lines.size() - 1) * 6);
    for (unsigned index : grid.triangles) {
        ASSERT_LT(index, grid.offsets.size());
    }
}

// The project's six levels take the six steps; other counts spread over them, lowest to lowest.
TEST(RenderQuality, LevelsPickShadowsMultisamplingAndCanvasPrecision) {
    EXPECT_EQ(RenderQuality::ForLevel(0, 6), (RenderQuality{0, 0, CanvasPrecision::Byte}));
    EXPECT_EQ(RenderQuality::ForLevel(2, 6), (RenderQuality{1024, 0, CanvasPrecision::Half}));
    EXPECT_EQ(RenderQuality::ForLevel(5, 6), (RenderQuality{4096, 4, CanvasPrecision::Half}));
    EXPECT_EQ(RenderQuality::ForLevel(99, 6), RenderQuality::ForLevel(5, 6));
    EXPECT_EQ(RenderQuality::ForLevel(-3, 6), RenderQuality::ForLevel(0, 6));
    EXPECT_EQ(RenderQuality::ForLevel(0, 3), RenderQuality::ForLevel(0, 6));
    EXPECT_EQ(RenderQuality::ForLevel(2, 3), RenderQuality::ForLevel(5, 6));
    EXPECT_EQ(RenderQuality::ForLevel(0, 1), RenderQuality::ForLevel(2, 6));
    for (int level = 1; level < 6; ++level) {
        EXPECT_GE(RenderQuality::ForLevel(level, 6).shadowMapSize,
                  RenderQuality::ForLevel(level - 1, 6).shadowMapSize);
    }
}

}  // namespace
