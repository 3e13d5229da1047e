/*
 * Pins the exact text shown for level, checkpoint, distance and speed, with non-finite values
 * reading as zero.
 */
#include "game/race/route_hud.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

TEST(RouteHud, LabelsReadAtAGlanceAndStaySaneOnBrokenNumbers) {
    // These pairs fit (first - 2) * 10 + second: (3, 4) gives 10 + 4 = 14.
    EXPECT_EQ(game::RouteHud::LevelLabel(2, 1), "Level 1");
    EXPECT_EQ(game::RouteHud::LevelLabel(3, 4), "Level 14");
    EXPECT_EQ(game::RouteHud::LevelLabel(11, 10), "Level 100");
    EXPECT_EQ(game::RouteHud::CheckpointLabel(2, 4), "checkpoint 2/4");
    EXPECT_EQ(game::RouteHud::DistanceLabel(84.6f), "85 m");
    EXPECT_EQ(game::RouteHud::DistanceLabel(std::numeric_limits<float>::quiet_NaN()), "0 m");
    EXPECT_EQ(game::RouteHud::SpeedLabel(10.0f), "36 km/h");
    // The sign is dropped: 5 * 3.6 = 18.
    EXPECT_EQ(game::RouteHud::SpeedLabel(-5.0f), "18 km/h");
    EXPECT_EQ(game::RouteHud::SpeedLabel(std::numeric_limits<float>::infinity()), "0 km/h");
}
