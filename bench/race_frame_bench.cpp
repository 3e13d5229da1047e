// Whole frames of a headless race, as the game runs them: the autopilot plays from the boot
// scene to the first finish, and every frame of the race itself is timed, from 120 frames after
// the level scene became active (its loading and fade) up to and with the frame that crosses the
// finish and saves the result; the level's unloading after it belongs to the next scene's load.
// A periodic spike, such as a full-canvas pass once a second, shows as a 99th percentile far
// above the median. Five races give each frame's best CPU time, which a shared machine's noise
// does not reach (see RaceFrames). Two levels: level 1 (the first a player meets, short) and level
// 91 (the last level file's terrain, with its obstacles); the percentiles are printed over every
// frame and again without the frames in which the saved game committed (a coin, a checkpoint, the
// finish), to show what the commits cost.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "content/build_list.h"
#include "engine/core/engine_loop.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene_manager.h"
#include "game/state/saved_keys.h"

namespace {

/// Frames after a level scene became active that still belong to its loading and fade.
constexpr int kSettleFrames = 120;
constexpr int kMaxFrames = 60 * 600;

double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values.empty() ? 0.0 : values[at];
}

/// Per frame: the wall time, and the CPU time of the whole process (every thread: the soft
/// ground's workers run beside the frame). On a shared machine the wall time also holds the time
/// slices other programs took from the core; the CPU time is what the game itself spent.
struct FrameTimes {
    std::vector<double> wallUs;
    std::vector<double> cpuUs;
    /// The saved game committed during the frame (on its writer thread or in the frame).
    std::vector<bool> committed;
};

double ProcessCpuUs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) * 1e-3;
}

/// With OFFROAD_FRAME_LOG set, every timed frame is appended to that file as "start_ns wall_us cpu_us"
/// (CLOCK_MONOTONIC, the clock perf stamps its samples with), to find what the slow frames do.
std::FILE* FrameLog() {
    static std::FILE* log = [] {
        const char* path = std::getenv("OFFROAD_FRAME_LOG");
        return path != nullptr && *path != '\0' ? std::fopen(path, "w") : nullptr;
    }();
    return log;
}

/// One race of that level (1 to 100) from boot to finish; the race's frame times.
FrameTimes RunRace(int level) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("offroad_race_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::SetPrefsFile(engine::PrefsFileIn(dir));
    if (level > 1) {
        // The menu's Start plays the saved current level: scene 2 + k holds levels 10k + 1 to 10k + 10.
        engine::Prefs().SetInt(game::keys::CurrentLevelNumber, 2 + (level - 1) / 10);
        engine::Prefs().SetInt(game::keys::CurrentLevelPosition, 1 + (level - 1) % 10);
        engine::Prefs().SetInt(game::keys::CurrentLevelUnlocked, level - 1);
    }
    FrameTimes times;
    {
        engine::Engine engine(content::BuildList(), engine::EngineSettings{});
        if (!engine.Start(0)) {
            return times;
        }
        app::AutopilotSettings settings;
        settings.levels = 1;
        app::Autopilot pilot(settings);
        engine.AddFrameBeginHook([&] { pilot.Step(); });
        int levelFrames = 0;
        for (int frame = 0; frame < kMaxFrames && !pilot.Done() && !pilot.Failed(); ++frame) {
            const std::uint64_t commits = engine::Prefs().CommitCount();
            const auto begin = std::chrono::steady_clock::now();
            const double cpuBegin = ProcessCpuUs();
            engine.Tick();
            const double cpuEnd = ProcessCpuUs();
            const auto end = std::chrono::steady_clock::now();
            engine::Scene* scene = engine::SceneManager::Current()->ActiveScene();
            if (scene != nullptr && scene->BuildIndex() >= 2 && ++levelFrames > kSettleFrames) {
                times.wallUs.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
                times.cpuUs.push_back(cpuEnd - cpuBegin);
                times.committed.push_back(engine::Prefs().CommitCount() != commits);
                if (std::FILE* log = FrameLog()) {
                    std::fprintf(log, "%lld %.2f %.2f\n",
                                 static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                            begin.time_since_epoch())
                                                            .count()),
                                 times.wallUs.back(), times.cpuUs.back());
                }
            }
        }
        engine.Shutdown();
    }
    engine::SetPrefsFile({});
    std::filesystem::remove_all(dir);
    return times;
}

void PrintPercentiles(benchmark::State& state, const char* name, const std::vector<double>& us,
                      const char* counter) {
    const double median = Quantile(us, 0.5);
    const double p99 = Quantile(us, 0.99);
    state.counters[std::string(counter) + "_median_us"] = median;
    state.counters[std::string(counter) + "_p99_us"] = p99;
    std::printf(
        "  %-18s median %7.1f us, p99 %7.1f us, max %8.1f us; p99 / median %6.2f   goal <= 2.00   %s\n", name,
        median, p99, Quantile(us, 1.0), p99 / median, p99 <= 2.0 * median ? "met" : "NOT met");
}

void RaceFrames(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    std::vector<FrameTimes> races;
    for (auto _ : state) {
        races.push_back(RunRace(level));
    }
    // Every race plays the same frames (fixed frame time, same autopilot): frame k's best CPU
    // time over the races is what the game itself spends there. Work the game does in frame k
    // shows in every race; a time slice taken by another program or a cold cache after one
    // shows in one race only.
    FrameTimes all;
    std::vector<double> best;
    for (const FrameTimes& race : races) {
        all.wallUs.insert(all.wallUs.end(), race.wallUs.begin(), race.wallUs.end());
        all.cpuUs.insert(all.cpuUs.end(), race.cpuUs.begin(), race.cpuUs.end());
        if (best.empty() || race.cpuUs.size() < best.size()) {
            best.resize(race.cpuUs.size());
        }
    }
    std::vector<bool> committed(best.size(), false);
    for (std::size_t k = 0; k < best.size(); ++k) {
        best[k] = races.front().cpuUs[k];
        for (const FrameTimes& race : races) {
            best[k] = std::min(best[k], race.cpuUs[k]);
            committed[k] = committed[k] || race.committed[k];
        }
    }
    std::vector<double> bestWithoutCommits;
    for (std::size_t k = 0; k < best.size(); ++k) {
        if (!committed[k])
            bestWithoutCommits.push_back(best[k]);
    }
    if (best.empty()) {
        state.SkipWithError("the race did not run");
        return;
    }
    state.counters["frames"] = static_cast<double>(best.size());
    std::printf("\nRace frames of level %d: %zu per race, %zu races, %zu with a commit\n", level, best.size(),
                races.size(), best.size() - bestWithoutCommits.size());
    PrintPercentiles(state, "best", best, "best");
    PrintPercentiles(state, "best, no commits", bestWithoutCommits, "best_no_commit");
    PrintPercentiles(state, "cpu", all.cpuUs, "cpu");
    PrintPercentiles(state, "wall", all.wallUs, "wall");
    std::printf(
        "  best: each frame's least CPU time over the races (the game's own work, the goal's measure,\n"
        "  commit frames included); no commits: the same without the frames in which the saved game\n"
        "  committed; cpu: every frame of every race, the process's CPU time; wall: the same frames'\n"
        "  wall time, which also holds what other programs took from the core\n");
    std::printf("  ordinary frame: compare the median with the same run of the code before (notes)\n");
}

}  // namespace

BENCHMARK(RaceFrames)->Arg(1)->Arg(91)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    engine::Log::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
