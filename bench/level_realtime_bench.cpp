// Every level played alone, with its load, as a player's single run of the game plays it: for
// each of the 100 levels a process of its own (forked before anything was loaded, so no cache of
// an earlier level helps) starts the game from its boot scene with that level saved as the
// current one, and the autopilot plays it to its finish at the autopilot's headless frame time.
// The real-time factor is the game time that run covered (boot, menu, load and race) over the CPU
// time the process spent (every thread). The worst levels and how many fall below the goal are
// printed.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/headless_runner.h"
#include "app/run_options.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "game/state/saved_keys.h"

namespace {

constexpr int kLevels = 100;
constexpr double kGoal = 150.0;

struct LevelRun {
    int level = 0;
    long frames = 0;
    double cpuSeconds = 0.0;
    bool finished = false;
    double Factor() const {
        return cpuSeconds > 0.0 ? frames * static_cast<double>(app::kAutopilotFrameSeconds) / cpuSeconds
                                : 0.0;
    }
};

std::vector<LevelRun> gRuns;

/// In the child: the game's own headless run of one level, from a saved game that names it.
[[noreturn]] void PlayAlone(int level, const std::filesystem::path& dir, int reply) {
    engine::Log::SetConsoleEnabled(false);
    engine::SetPrefsFile(engine::PrefsFileIn(dir));
    // The menu's Start plays the saved current level: scene 2 + k holds levels 10k + 1 to 10k + 10.
    engine::Prefs().SetInt(game::keys::CurrentLevelNumber, 2 + (level - 1) / 10);
    engine::Prefs().SetInt(game::keys::CurrentLevelPosition, 1 + (level - 1) % 10);
    engine::Prefs().SetInt(game::keys::CurrentLevelUnlocked, level - 1);
    engine::Prefs().Close();
    app::RunOptions options;
    options.headless = true;
    options.autopilot = true;
    options.levels = 1;
    options.dataDir = dir;
    // The run's own count of its frames, as it logs it at the end.
    long frames = -1;
    engine::Log::AddSink([&frames](const engine::LogEntry& entry) {
        std::sscanf(entry.message.c_str(), "run ended after %ld frames", &frames);
    });
    const int code = app::RunHeadless(options);
    frames = code == 0 ? frames : -1;
    (void)!write(reply, &frames, sizeof frames);
    _exit(code);
}

LevelRun RunAlone(int level) {
    LevelRun run;
    run.level = level;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("offroad_alone_bench_" + std::to_string(::getpid()) + "_" + std::to_string(level));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return run;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        PlayAlone(level, dir, pipeEnds[1]);
    }
    close(pipeEnds[1]);
    long frames = -1;
    if (child > 0 && read(pipeEnds[0], &frames, sizeof frames) != static_cast<ssize_t>(sizeof frames)) {
        frames = -1;
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
        run.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0 && frames > 0;
        run.frames = frames;
    }
    std::filesystem::remove_all(dir);
    return run;
}

void LevelsAlone(benchmark::State& state) {
    for (auto _ : state) {
        for (int level = 1; level <= kLevels; ++level) {
            gRuns.push_back(RunAlone(level));
        }
    }
}

void PrintGoal() {
    if (gRuns.empty()) {
        return;
    }
    std::vector<LevelRun> runs = gRuns;
    std::sort(runs.begin(), runs.end(),
              [](const LevelRun& a, const LevelRun& b) { return a.Factor() < b.Factor(); });
    const auto below =
        std::count_if(runs.begin(), runs.end(), [](const LevelRun& r) { return r.Factor() < kGoal; });
    const auto failed =
        std::count_if(runs.begin(), runs.end(), [](const LevelRun& r) { return !r.finished; });
    std::printf("\nEvery level alone with its load, %zu runs (game seconds / CPU seconds of the process):\n",
                runs.size());
    std::printf("  worst:");
    for (std::size_t i = 0; i < std::min<std::size_t>(runs.size(), 10); ++i) {
        std::printf(" L%d %.0f", runs[i].level, runs[i].Factor());
    }
    std::printf("\n  median %.0f, best %.0f; %ld not finished\n", runs[runs.size() / 2].Factor(),
                runs.back().Factor(), static_cast<long>(failed));
    std::printf("  %-52s %8.0fx   goal >= %.0fx   %s (%ld of %zu below)\n", "worst real-time factor",
                runs.front().Factor(), kGoal, below == 0 && failed == 0 ? "met" : "NOT met",
                static_cast<long>(below), runs.size());
}

}  // namespace

BENCHMARK(LevelsAlone)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    engine::Log::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintGoal();
    benchmark::Shutdown();
    return 0;
}
