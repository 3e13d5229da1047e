/*
 * Checks DrawingBufferPixelRatio, which turns a page size, the device's pixel ratio and a quality
 * level into the ratio to draw at. One test compares single results from a table, the other sweeps
 * pages, ratios and levels for rules that hold between them. Levels run from 0, the lowest, to 5.
 */
#include "platform/gpu/drawing_buffer.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using platform::gpu::DrawingBufferPixelRatio;

namespace {

constexpr glm::ivec2 kPhone{844, 390};  // 19.5:9 landscape, CSS pixels

TEST(DrawingBuffer, FollowsTheDeviceRatioUpToTheCapOfTheQualityLevel) {
    struct Case {
        const char* name;
        glm::ivec2 page;
        float deviceRatio;
        int level;
        float expected;
    };
    // At level 0, 2560 x 1440 would get sqrt(0.6e6 / 3686400) = 0.40 and is raised to 0.5, while
    // 900 x 800 gets 0.91 and keeps it. The floor does not lift a ratio above the device's own, so
    // 0.4 stays 0.4.
    const Case cases[] = {
        {"phone at DPR 3, lowest level: one pixel per CSS pixel", kPhone, 3.0f, 0, 1.0f},
        {"phone at DPR 3, middle level: twice", kPhone, 3.0f, 2, 2.0f},
        {"phone at DPR 3, top level: the device's own", kPhone, 3.0f, 5, 3.0f},
        {"phone at DPR 2, top level: never above the device", kPhone, 2.0f, 5, 2.0f},
        {"DPR 1 screen, every level draws its CSS size", kPhone, 1.0f, 4, 1.0f},
        {"large page at the lowest level: never below half", {2560, 1440}, 1.0f, 0, 0.5f},
        {"mid page at the lowest level: scaled to its pixel count",
         {900, 800},
         2.0f,
         0,
         static_cast<float>(std::sqrt(0.6e6 / (900.0 * 800.0)))},
        {"a device ratio below the floor is kept", kPhone, 0.4f, 0, 0.4f},
        {"no ratio from the browser counts as one", kPhone, 0.0f, 5, 1.0f},
        {"a ratio that is not a number counts as one", kPhone, std::numeric_limits<float>::quiet_NaN(), 5,
         1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(DrawingBufferPixelRatio(c.page, c.deviceRatio, c.level, 6), c.expected, 1e-4f) << c.name;
    }
}

TEST(DrawingBuffer, ALowerLevelNeverDrawsMorePixels) {
    for (const glm::ivec2 page :
         {kPhone, glm::ivec2(1280, 720), glm::ivec2(2560, 1440), glm::ivec2(390, 844)}) {
        for (const float deviceRatio : {1.0f, 2.0f, 2.625f, 3.0f, 4.0f}) {
            // Infinity lets the top level pass its first comparison. The page stays fixed in the
            // loop below, so a ratio no larger means no more pixels.
            float above = std::numeric_limits<float>::infinity();
            for (int level = 5; level >= 0; --level) {
                const float ratio = DrawingBufferPixelRatio(page, deviceRatio, level, 6);
                EXPECT_LE(ratio, above)
                    << page.x << "x" << page.y << " at " << deviceRatio << ", level " << level;
                EXPECT_LE(ratio, deviceRatio);
                above = ratio;
            }
        }
    }
}

}  // namespace
