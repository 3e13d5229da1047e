// Whole frames of a headless race, as the game runs them: the autopilot plays from the boot
// scene to the first finish, and every frame of the race itself (from the level scene's start
// to the finish) is timed. A periodic spike, such as a full-canvas pass once a second, shows
// as a 99th percentile far above the median.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "content/build_list.h"
#include "engine/core/engine_loop.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene_manager.h"

namespace {

/// Frames after a level scene became active that still belong to its loading and fade.
constexpr int kSettleFrames = 120;
constexpr int kMaxFrames = 60 * 600;

struct FrameTimes {
    std::vector<double> us;
    double Quantile(double q) const {
        std::vector<double> sorted = us;
        std::sort(sorted.begin(), sorted.end());
        const auto at = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted.empty() ? 0.0 : sorted[at];
    }
};

/// One race from boot to finish; the race's frame times.
FrameTimes RunRace() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("offroad_race_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::SetPrefsFile(engine::PrefsFileIn(dir));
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
            const auto begin = std::chrono::steady_clock::now();
            engine.Tick();
            const auto end = std::chrono::steady_clock::now();
            engine::Scene* scene = engine::SceneManager::Current()->ActiveScene();
            if (scene != nullptr && scene->BuildIndex() >= 2 && ++levelFrames > kSettleFrames) {
                times.us.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
            }
        }
        engine.Shutdown();
    }
    engine::SetPrefsFile({});
    std::filesystem::remove_all(dir);
    return times;
}

void RaceFrames(benchmark::State& state) {
    FrameTimes all;
    for (auto _ : state) {
        const FrameTimes race = RunRace();
        all.us.insert(all.us.end(), race.us.begin(), race.us.end());
    }
    if (all.us.empty()) {
        state.SkipWithError("the race did not run");
        return;
    }
    const double median = all.Quantile(0.5);
    const double p99 = all.Quantile(0.99);
    state.counters["frames"] = static_cast<double>(all.us.size());
    state.counters["median_us"] = median;
    state.counters["p99_us"] = p99;
    state.counters["max_us"] = all.Quantile(1.0);
    std::printf("\nRace frames: %zu, median %.1f us, p99 %.1f us\n", all.us.size(), median, p99);
    std::printf("  p99 / median %6.2f   goal <= 2.00   %s\n", p99 / median,
                p99 <= 2.0 * median ? "met" : "NOT met");
    std::printf("  ordinary frame: compare the median with the same run of the code before (notes)\n");
}

}  // namespace

BENCHMARK(RaceFrames)->Iterations(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    engine::Log::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
