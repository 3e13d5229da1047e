/*
 * Keeps the shots sorted by time with a cursor, mNext: Add inserts only at or behind it, and Due
 * moves it past each shot it returns, so none comes twice.
 */
#include "app/scripted_screenshots.h"

#include <algorithm>

#include "app/scripted_clicks.h"

namespace app {

bool ScriptedScreenshots::Add(std::string_view spec) {
    Shot shot;
    if (!ParseTimedSpec(spec, "screenshot", "PATH@SECONDS", shot.path, shot.seconds)) {
        return false;
    }
    // Searching from mNext leaves shots already returned in place; upper_bound puts a new shot
    // after those of equal time.
    auto pos = std::upper_bound(mShots.begin() + static_cast<std::ptrdiff_t>(mNext), mShots.end(), shot,
                                [](const Shot& a, const Shot& b) { return a.seconds < b.seconds; });
    mShots.insert(pos, std::move(shot));
    return true;
}

std::vector<std::string> ScriptedScreenshots::Due(double clockSeconds) {
    std::vector<std::string> due;
    if (clockSeconds < 0.0) {
        return due;
    }
    while (mNext < mShots.size() && mShots[mNext].seconds <= clockSeconds) {
        due.push_back(mShots[mNext].path);
        ++mNext;
    }
    return due;
}

}  // namespace app
