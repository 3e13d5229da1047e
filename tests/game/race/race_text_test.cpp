/*
 * Pins down how race times and counters become text, including values that no real race produces.
 * The same table runs through RaceTimeText and both FormatSeconds methods, so the three cannot
 * drift apart unnoticed.
 */
#include "game/race/race_text.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "game/race/car_select_and_create.h"
#include "game/race/game_ui.h"

namespace {

struct TimeCase {
    float seconds;
    const char* text;
};

// Hundredths are cut, not rounded: 83.456 s gives 8345, which is 1 minute, 23 seconds and 45. The
// floats 0.02f and 3599.99f lie just below their decimal values, so cutting their exact products
// would show one hundredth too few. Minutes run past 59 without turning into hours.
TEST(RaceTimeText, FormatsMinutesSecondsAndHundredthsFromWholeHundredths) {
    const TimeCase cases[] = {
        {83.456f, "01:23.45"}, {0.5f, "00:00.50"},   {6000.0f, "100:00.00"},
        {59.999f, "00:59.99"}, {60.0f, "01:00.00"},  {0.02f, "00:00.02"},
        {0.0f, "00:00.00"},    {0.009f, "00:00.00"}, {3599.99f, "59:59.99"},
    };
    for (const TimeCase& c : cases) {
        EXPECT_EQ(game::RaceTimeText(c.seconds), c.text) << c.seconds;
        EXPECT_EQ(game::CarSelectAndCreate::FormatSeconds(c.seconds), c.text) << c.seconds;
        EXPECT_EQ(game::GameUI::FormatSeconds(c.seconds), c.text) << c.seconds;
    }
}

TEST(RaceTimeText, BrokenTimesShowZeroOrTheLargestTimeInsteadOfGarbage) {
    EXPECT_EQ(game::RaceTimeText(std::numeric_limits<float>::quiet_NaN()), "00:00.00");
    EXPECT_EQ(game::RaceTimeText(-3.0f), "00:00.00");
    // The cap is the largest 32-bit int taken as hundredths: 2147483647 = 357913 * 6000 + 5647.
    EXPECT_EQ(game::RaceTimeText(std::numeric_limits<float>::infinity()), "357913:56.47");
    EXPECT_EQ(game::RaceTimeText(1.0e30f), "357913:56.47");
}

TEST(WholeNumberText, WritesCountersWithoutDecimals) {
    EXPECT_EQ(game::WholeNumberText(0.0f), "0");
    EXPECT_EQ(game::WholeNumberText(200.0f), "200");
    EXPECT_EQ(game::WholeNumberText(3.0f), "3");
    EXPECT_EQ(game::WholeNumberText(123456.0f), "123456");
}

}  // namespace
