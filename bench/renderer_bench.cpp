// One race frame of the desktop front end at 1280×720 on whatever GL the machine has (Mesa's
// software renderer here, through SDL's offscreen driver): the renderer's own CPU work (scene walk,
// culling, batching, instance lists) apart from the driver's, the whole frame with the driver
// finishing it, the draw calls and the bytes uploaded per frame once the race is running. The
// autopilot drives, so the canvas, the instances and the particles change as in play.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/autopilot.h"
#include "content/build_list.h"
#include "engine/core/engine_loop.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "platform/gpu/gl.h"
#include "platform/sdl/front_end.h"

namespace {

/// The game driven by the autopilot to a few seconds into the first race, in a window.
struct RaceInWindow {
    RaceInWindow() {
        engine::Log::SetConsoleEnabled(false);
        std::string folder = (std::filesystem::temp_directory_path() / "offroad-bench-XXXXXX").string();
        if (mkdtemp(folder.data()) != nullptr) {
            dataDir = folder;
            engine::SetPrefsFile(engine::PrefsFileIn(dataDir));
        }
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::sdl::FrontEndSettings settings;
        settings.window.vsync = false;
        ready = frontEnd.Open(settings);
        engine = std::make_unique<engine::Engine>(content::BuildList());
        engine->Start(0);
        engine->AddFrameBeginHook([this] { pilot.Step(); });
        // Boot, menu, loading, the start hold, and a few seconds of driving; drawn now and then
        // only, so the software renderer does not spend minutes on frames nobody measures.
        for (int i = 0; i < 60 * 22 && ready; ++i) {
            frontEnd.BeginFrame();
            engine->Tick();
            if (i % 30 == 0) {
                frontEnd.Draw(engine->Scenes().ActiveScene());
            }
        }
    }

    ~RaceInWindow() {
        engine.reset();
        engine::SetPrefsFile({});
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }

    std::filesystem::path dataDir;
    platform::sdl::FrontEnd frontEnd;
    std::unique_ptr<engine::Engine> engine;
    app::Autopilot pilot;
    bool ready = false;
};

RaceInWindow& Race() {
    static RaceInWindow race;
    return race;
}

void BM_RaceFrame(benchmark::State& state) {
    RaceInWindow& race = Race();
    if (!race.ready || race.engine->Scenes().ActiveScene() == nullptr ||
        race.engine->Scenes().ActiveScene()->BuildIndex() < 2) {
        state.SkipWithError("no race in a window");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double rendererCpu = 0.0;
    double drawSeconds = 0.0;
    double drawCalls = 0.0;
    double uploaded = 0.0;
    double canvasMax = 0.0;
    for (auto _ : state) {
        race.frontEnd.BeginFrame();
        race.engine->Tick();
        const auto start = Clock::now();
        race.frontEnd.Draw(race.engine->Scenes().ActiveScene());
        glFinish();
        drawSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        const platform::gpu::SceneRenderer& renderer = race.frontEnd.Renderer();
        rendererCpu += renderer.LastCpuSeconds();
        drawCalls += renderer.LastFrame().drawCalls;
        uploaded += static_cast<double>(renderer.LastFrame().uploadedBytes);
        canvasMax = std::max(canvasMax, static_cast<double>(renderer.LastFrame().uploadedBytes));
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["renderer_cpu_ms"] = 1000.0 * rendererCpu / frames;
    state.counters["draw_ms"] = 1000.0 * drawSeconds / frames;
    state.counters["fps_drawing"] = frames / drawSeconds;
    state.counters["draw_calls"] = drawCalls / frames;
    state.counters["uploaded_B"] = uploaded / frames;
    state.counters["uploaded_B_max"] = canvasMax;
    state.counters["renderer_share_of_draw"] = rendererCpu / drawSeconds;
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace

BENCHMARK_MAIN();
