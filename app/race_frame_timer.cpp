/*
 * Plays races without a window and records the wall time of their level frames, one engine frame
 * per Step(). The constructor starts the first race; Step() ends it on a finish, a failure or the
 * frame limit, and after a finish the next call builds a fresh engine. Running without an engine
 * is therefore the state between two races. The saved game's file is set for the whole process, so
 * each race points it at its own folder and releases it at the end.
 */
#include "app/race_frame_timer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "app/autopilot.h"
#include "content/build_list.h"
#include "engine/core/engine_loop.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene_manager.h"
#include "game/state/saved_keys.h"

namespace app {

RaceFrameTimer::RaceFrameTimer(RaceFrameTimerSettings settings) : mSettings(std::move(settings)) {
    mRunning = StartRace();
}

RaceFrameTimer::~RaceFrameTimer() {
    EndRace();
}

bool RaceFrameTimer::StartRace() {
    std::error_code ignored;
    // Every race starts from an empty saved game, so that frame k means the same work in each.
    // Errors are dropped here; whether SetPrefsFile accepts the file decides.
    std::filesystem::remove_all(mSettings.dataDir, ignored);
    std::filesystem::create_directories(mSettings.dataDir, ignored);
    if (!engine::SetPrefsFile(engine::PrefsFileIn(mSettings.dataDir))) {
        engine::Log::Error("race timing: no saved game can be kept in " + mSettings.dataDir.string());
        return false;
    }
    const int level = std::clamp(mSettings.level, 1, 100);
    if (level > 1) {
        // The menu's Start plays the saved current level: scene 2 + k holds levels 10k + 1 to 10k + 10.
        engine::Prefs().SetInt(game::keys::CurrentLevelNumber, 2 + (level - 1) / 10);
        // Level 37 gives scene 5, position 7 and 36 unlocked; level 40 gives scene 5, position 10.
        // The keys go in after the store is on the race's file and before the engine starts.
        engine::Prefs().SetInt(game::keys::CurrentLevelPosition, 1 + (level - 1) % 10);
        engine::Prefs().SetInt(game::keys::CurrentLevelUnlocked, level - 1);
    }
    mEngine = std::make_unique<engine::Engine>(content::BuildList(), engine::EngineSettings{});
    if (!mEngine->Start(0)) {
        engine::Log::Error("race timing: the boot scene could not be opened");
        EndRace();
        return false;
    }
    AutopilotSettings pilot;
    pilot.levels = 1;
    mPilot = std::make_unique<Autopilot>(pilot);
    // The hook reaches the pilot through this object, so EndRace drops the engine before the
    // pilot.
    mEngine->AddFrameBeginHook([this] { mPilot->Step(); });
    // Added only once the engine has started, so the size of mRaces counts the races started.
    mRaces.emplace_back();
    mFrames = 0;
    mLevelFrames = 0;
    return true;
}

void RaceFrameTimer::EndRace() {
    // A repeated call finds no engine and leaves the folder alone. The store lets go of its file
    // before the folder is deleted.
    if (mEngine) {
        mEngine->Shutdown();
        mEngine.reset();
        engine::SetPrefsFile({});
        std::error_code ignored;
        std::filesystem::remove_all(mSettings.dataDir, ignored);
    }
    mPilot.reset();
}

bool RaceFrameTimer::Step() {
    if (!mRunning) {
        return false;
    }
    // This call only sets up the next race; its first frame runs at the following one.
    if (!mEngine) {
        mRunning = StartRace();
        return mRunning;
    }
    const auto begin = std::chrono::steady_clock::now();
    mEngine->Tick();
    const auto end = std::chrono::steady_clock::now();
    const engine::Scene* scene = mEngine->Scenes().ActiveScene();
    // The count rises only while a level scene is active: with 120 settle frames, the 121st is the
    // first one kept.
    if (scene != nullptr && scene->BuildIndex() >= 2 && ++mLevelFrames > mSettings.settleFrames) {
        mRaces.back().push_back(std::chrono::duration<double, std::micro>(end - begin).count());
    }
    // The limit counts frames from the boot scene on, not just the timed ones.
    const bool over = mPilot->Done() || mPilot->Failed() || ++mFrames >= mSettings.maxFrames;
    if (!over) {
        return true;
    }
    // Read before EndRace, which destroys the pilot.
    const bool finished = mPilot->Done() && !mPilot->Failed();
    EndRace();
    mFinished = finished && static_cast<int>(mRaces.size()) >= mSettings.races;
    // A race that failed or ran out of frames leaves both flags false, and no further race starts.
    mRunning = finished && !mFinished;
    return mRunning;
}

std::string RaceFrameTimer::Summary() const {
    const std::string head = "race frames: level " + std::to_string(mSettings.level) + ", ";
    if (!mFinished) {
        return head + "the race did not finish (" + std::to_string(mRaces.size()) + " started)";
    }
    const std::vector<double> best = BestPerFrame(mRaces);
    char median[32];
    std::snprintf(median, sizeof median, "%.1f", Median(best));
    return head + std::to_string(mRaces.size()) + " races, " + std::to_string(best.size()) +
           " frames, median best " + median + " us";
}

std::vector<std::string> RaceFrameTimer::FrameLines() const {
    std::vector<std::string> lines;
    for (const std::vector<double>& race : mRaces) {
        std::string line = "race frame us:";
        char number[32];
        for (const double us : race) {
            std::snprintf(number, sizeof number, " %.1f", us);
            line += number;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<double> RaceFrameTimer::BestPerFrame(const std::vector<std::vector<double>>& races) {
    std::vector<double> best;
    if (races.empty()) {
        return best;
    }
    // Races {5, 9, 4} and {7, 6} share two frames and give {5, 6}.
    std::size_t frames = races.front().size();
    for (const std::vector<double>& race : races) {
        frames = std::min(frames, race.size());
    }
    best.assign(races.front().begin(), races.front().begin() + static_cast<std::ptrdiff_t>(frames));
    for (const std::vector<double>& race : races) {
        for (std::size_t k = 0; k < frames; ++k) {
            best[k] = std::min(best[k], race[k]);
        }
    }
    return best;
}

// Takes a copy because nth_element reorders it. An even count gives the upper middle: 3 for {1, 2,
// 3, 4}.
double RaceFrameTimer::Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace app
