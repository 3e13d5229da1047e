#pragma once

#include <string>

namespace game {

/// The race's time text: "{0:00}:{1:00}.{2:00}" of minutes, seconds and hundredths, taken from the
/// whole number of hundredths (seconds × 100 as a float product, truncated toward zero). Minutes may
/// take more than two digits. NaN and negative times show as zero, times beyond the int range as the
/// largest one, so a broken clock can't print garbage.
std::string RaceTimeText(float seconds);

/// A counter that holds whole numbers, written without decimals ("200"); the countdown's "F0".
std::string WholeNumberText(float value);

}  // namespace game
