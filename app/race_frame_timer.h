#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

class Autopilot;

/// What the race frames are timed with.
struct RaceFrameTimerSettings {
    int level = 1;  ///< 1 to 100
    /// Races played one after the other; each frame's best time over them is the measure.
    int races = 3;
    /// Folder of the race's own saved game, emptied first.
    std::filesystem::path dataDir;
    /// Frames after the level scene became active that still belong to its loading and fade.
    int settleFrames = 120;
    /// A race that has not finished by then is given up.
    int maxFrames = 60 * 600;
};

/// Headless races of a level, each from the boot scene to the first finish, played by the autopilot
/// at the engine's fixed frame time, with the wall time of every engine frame of the race itself:
/// the game's own work (physics, ground, game logic), nothing drawn. Stepped a frame at a time, so
/// a browser can run it between its animation callbacks; the same code times it natively.
class RaceFrameTimer {
public:
    explicit RaceFrameTimer(RaceFrameTimerSettings settings);
    ~RaceFrameTimer();
    RaceFrameTimer(const RaceFrameTimer&) = delete;
    RaceFrameTimer& operator=(const RaceFrameTimer&) = delete;

    /// Runs one engine frame; after a finish the next step starts the next race. False once every
    /// race ran or one failed to finish (then nothing more runs).
    bool Step();
    /// A race just ended and the next one starts at the next step.
    bool BetweenRaces() const { return mRunning && !mEngine; }
    /// Every race reached its finish.
    bool Finished() const { return mFinished; }
    /// Microseconds of each timed frame of each race played, in order.
    const std::vector<std::vector<double>>& Races() const { return mRaces; }
    /// One line: the level, the races and the median of the frames' best times ("race frames:
    /// level L, R races, N frames, median best M us"), or why there is none.
    std::string Summary() const;
    /// One line a race: "race frame us: T1 T2 ...", each timed frame's microseconds, to combine
    /// races run apart (one a page load in the browser).
    std::vector<std::string> FrameLines() const;

    /// Frame k's least time over races that played the same frames (the work every race does
    /// there; noise shows in one race only), over as many frames as the shortest race has.
    static std::vector<double> BestPerFrame(const std::vector<std::vector<double>>& races);
    /// The middle value (0 for none).
    static double Median(std::vector<double> values);

private:
    bool StartRace();
    void EndRace();

    RaceFrameTimerSettings mSettings;
    std::unique_ptr<engine::Engine> mEngine;
    std::unique_ptr<Autopilot> mPilot;
    std::vector<std::vector<double>> mRaces;
    int mFrames = 0;
    int mLevelFrames = 0;
    bool mRunning = false;
    bool mFinished = false;
};

}  // namespace app
