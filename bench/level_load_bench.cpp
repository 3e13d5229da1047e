// What a level load costs: for each of the ten level files, the CPU time (every thread of the
// process) from asking for the level scene to the end of its first frame, when the physics world
// has built every collider. A first load builds everything; a load again of the same file (the
// next start of it, or a restart) can reuse what the run kept (the terrain collider's search tree).

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "content/build_list.h"
#include "engine/core/engine_loop.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene_manager.h"

namespace {

constexpr int kFirstLevelScene = 2;
constexpr int kLevelScenes = 10;
constexpr double kGoalMs = 40.0;

double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

struct Loads {
    std::vector<double> firstMs;
    std::vector<double> againMs;
};
Loads gLoads;

void LevelLoads(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("offroad_load_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::SetPrefsFile(engine::PrefsFileIn(dir));
    for (auto _ : state) {
        for (int index = kFirstLevelScene; index < kFirstLevelScene + kLevelScenes; ++index) {
            engine::Engine engine(content::BuildList(), engine::EngineSettings{});
            double begin = ProcessCpuMs();
            engine.Start(index);
            engine.Tick();
            gLoads.firstMs.push_back(ProcessCpuMs() - begin);
            begin = ProcessCpuMs();
            // Loaded at the end of this frame (one frame of the old scene, a tenth of a
            // millisecond), then its first frame.
            engine.Scenes().LoadScene(index);
            engine.Tick();
            engine.Tick();
            gLoads.againMs.push_back(ProcessCpuMs() - begin);
            engine.Shutdown();
        }
    }
    engine::SetPrefsFile({});
    std::filesystem::remove_all(dir);
}

void PrintGoals() {
    if (gLoads.firstMs.empty())
        return;
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double firstMax = *std::max_element(gLoads.firstMs.begin(), gLoads.firstMs.end());
    const double againMax = *std::max_element(gLoads.againMs.begin(), gLoads.againMs.end());
    std::printf("\nLevel loads (CPU ms, every thread, to the end of the first frame), %zu loads each:\n",
                gLoads.firstMs.size());
    std::printf("  first load of a level file: median %6.1f, max %6.1f   goal <= %.0f   %s\n",
                median(gLoads.firstMs), firstMax, kGoalMs, firstMax <= kGoalMs ? "met" : "NOT met");
    std::printf("  the same file again:        median %6.1f, max %6.1f   goal <= %.0f   %s\n",
                median(gLoads.againMs), againMax, kGoalMs, againMax <= kGoalMs ? "met" : "NOT met");
}

}  // namespace

BENCHMARK(LevelLoads)->Iterations(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    engine::Log::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintGoals();
    benchmark::Shutdown();
    return 0;
}
