/*
 * Turns race numbers into display text, with every input, NaN included, giving a defined result.
 */
#include "game/race/race_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace game {

std::string RaceTimeText(float seconds) {
    const float product = seconds * 100.0f;
    int32_t hundredths = 0;
    // Casting a float outside the int range is undefined, so it is caught first. NaN fails both
    // comparisons and keeps the 0.
    if (product >= 2147483520.0f) {  // the largest float below 2^31
        hundredths = std::numeric_limits<int32_t>::max();
    } else if (product > 0.0f) {
        hundredths = static_cast<int32_t>(product);
    }
    // 83.456 s gives 8345 hundredths: 1 minute, 2345 / 100 = 23 seconds and 45 left, so
    // "01:23.45".
    const int32_t minutes = hundredths / 6000;
    const int32_t secondsPart = (hundredths % 6000) / 100;
    const int32_t rest = hundredths % 100;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d.%02d", static_cast<int>(minutes),
                  static_cast<int>(secondsPart), static_cast<int>(rest));
    return text;
}

std::string WholeNumberText(float value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
    return text;
}

}  // namespace game
