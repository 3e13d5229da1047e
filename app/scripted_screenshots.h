#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

/// Screenshots scripted on the command line ("--screenshot PATH@SECONDS"), timed on the clicks'
/// clock. Each is taken once, after the first frame drawn at or past its time.
class ScriptedScreenshots {
public:
    /// Adds "PATH@SECONDS"; a malformed text is logged and not added (false).
    bool Add(std::string_view spec);
    /// The paths whose time has come at `clockSeconds` (negative: none yet), each once, in time order.
    std::vector<std::string> Due(double clockSeconds);
    /// Screenshots not yet taken.
    int Pending() const { return static_cast<int>(mShots.size() - mNext); }
    /// The latest time asked for, 0 when none.
    double LastSeconds() const { return mShots.empty() ? 0.0 : mShots.back().seconds; }

private:
    struct Shot {
        std::string path;
        double seconds = 0.0;
    };
    std::vector<Shot> mShots;  // sorted by time, stable for equal times
    size_t mNext = 0;
};

}  // namespace app
