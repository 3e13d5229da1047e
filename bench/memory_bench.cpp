// Peak memory of a level, per quality level: each race runs in a process of its own (this program
// started again with --race LEVEL QUALITY), from boot through the menu (which applies the saved
// quality level) to the level's finish, and its peak resident memory is what the system reports
// for the process when it ends: code, boot and menu scenes, the level's canvases, meshes,
// colliders and threads, everything a phone would have to hold. The lowest quality level plays
// every level; the others one start at each end of every level file.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "content/build_list.h"
#include "engine/core/engine_loop.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/quality_settings.h"
#include "game/state/saved_keys.h"

extern char** environ;

namespace {

constexpr double kLowestGoalMb = 96.0;
constexpr int kMaxFrames = 60 * 600;
constexpr int kParallelRaces = 4;

/// In the child: one race of `level` at quality level `quality`; exit 0 when it finished.
int RunRace(int level, int quality) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("offroad_memory_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::SetPrefsFile(engine::PrefsFileIn(dir));
    // The menu's Start plays the saved current level: scene 2 + k holds levels 10k + 1 to 10k + 10;
    // the stored quality is 1-based.
    engine::Prefs().SetInt(game::keys::CurrentLevelNumber, 2 + (level - 1) / 10);
    engine::Prefs().SetInt(game::keys::CurrentLevelPosition, 1 + (level - 1) % 10);
    engine::Prefs().SetInt(game::keys::CurrentLevelUnlocked, level - 1);
    engine::Prefs().SetInt(game::keys::QualitySettings, quality + 1);
    bool finished = false;
    {
        engine::Engine engine(content::BuildList(), engine::EngineSettings{});
        if (engine.Start(0)) {
            app::AutopilotSettings settings;
            settings.levels = 1;
            app::Autopilot pilot(settings);
            engine.AddFrameBeginHook([&] { pilot.Step(); });
            for (int frames = 0; frames < kMaxFrames && !pilot.Done() && !pilot.Failed(); ++frames) {
                engine.Tick();
            }
            finished =
                pilot.Done() && !pilot.Failed() && engine::QualitySettings::GetQualityLevel() == quality;
            engine.Shutdown();
        }
    }
    engine::SetPrefsFile({});
    std::filesystem::remove_all(dir);
    return finished ? 0 : 1;
}

struct Race {
    int level = 0;
    int quality = 0;
    double peakMb = 0.0;
    bool ok = false;
};

/// Runs the races in processes of their own, a few at a time; fills in each one's peak.
void RunChildren(std::vector<Race>& races) {
    std::map<pid_t, Race*> running;
    std::size_t next = 0;
    while (next < races.size() || !running.empty()) {
        while (next < races.size() && running.size() < kParallelRaces) {
            Race& race = races[next++];
            const std::string level = std::to_string(race.level);
            const std::string quality = std::to_string(race.quality);
            char self[] = "/proc/self/exe";
            char flag[] = "--race";
            char* argv[] = {self, flag, const_cast<char*>(level.c_str()), const_cast<char*>(quality.c_str()),
                            nullptr};
            pid_t pid = 0;
            if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) == 0) {
                running[pid] = &race;
            }
        }
        int status = 0;
        rusage usage{};
        const pid_t done = wait4(-1, &status, 0, &usage);
        if (done < 0) {
            break;
        }
        if (auto it = running.find(done); it != running.end()) {
            it->second->peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
            it->second->ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            running.erase(it);
        }
    }
}

std::vector<Race> gRaces;

void LevelPeakMemory(benchmark::State& state) {
    const int levels = static_cast<int>(engine::QualitySettings::Names().size());
    for (auto _ : state) {
        gRaces.clear();
        for (int quality = 0; quality < levels; ++quality) {
            for (int level = 1; level <= 100; ++level) {
                const bool fileEnd = level % 10 == 1 || level % 10 == 0;
                if (quality == 0 || fileEnd) {
                    gRaces.push_back({level, quality});
                }
            }
        }
        RunChildren(gRaces);
    }
}

void PrintGoals() {
    if (gRaces.empty()) {
        return;
    }
    const int levels = static_cast<int>(engine::QualitySettings::Names().size());
    std::printf("\nPeak resident memory of a race, boot to finish, one process per race (MB):\n");
    for (int quality = 0; quality < levels; ++quality) {
        std::vector<const Race*> mine;
        for (const Race& r : gRaces) {
            if (r.quality == quality) {
                mine.push_back(&r);
            }
        }
        if (mine.empty()) {
            continue;
        }
        const Race* worst = *std::max_element(
            mine.begin(), mine.end(), [](const Race* a, const Race* b) { return a->peakMb < b->peakMb; });
        double sum = 0.0;
        int failed = 0;
        for (const Race* r : mine) {
            sum += r->peakMb;
            failed += r->ok ? 0 : 1;
        }
        std::printf("  quality %d %-10s %3zu levels: mean %6.1f, max %6.1f (level %d)%s", quality,
                    ("(" + engine::QualitySettings::Names()[static_cast<std::size_t>(quality)] + ")").c_str(),
                    mine.size(), sum / static_cast<double>(mine.size()), worst->peakMb, worst->level,
                    failed > 0 ? ("  " + std::to_string(failed) + " races did not finish").c_str() : "");
        if (quality == 0) {
            std::printf("   goal <= %.0f   %s", kLowestGoalMb,
                        worst->peakMb <= kLowestGoalMb ? "met" : "NOT met");
        }
        std::printf("\n");
    }
}

}  // namespace

BENCHMARK(LevelPeakMemory)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    engine::Log::SetConsoleEnabled(false);
    if (argc == 4 && std::string(argv[1]) == "--race") {
        return RunRace(std::atoi(argv[2]), std::atoi(argv[3]));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintGoals();
    benchmark::Shutdown();
    return 0;
}
