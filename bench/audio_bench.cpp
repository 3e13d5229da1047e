// The sound's cost per frame in a real level: mirroring the engine's sources into OpenAL (Step) and
// mixing one frame of sound (Render, through the loopback device), beside one headless engine frame
// of the same level in the same run. Counter: voices mirrored.

#include <benchmark/benchmark.h>

#include <memory>

#include "content/level_scene.h"
#include "engine/core/engine_loop.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "game/state/saved_keys.h"
#include "platform/sdl/open_al_audio.h"

namespace {

constexpr int kRate = 48000;

/// The first level, driving off its start line, heard through the loopback device.
struct Level {
    Level() {
        engine::Log::SetConsoleEnabled(false);
        engine::SetPrefsFile({});
        game::SavedGame::SetCurrentLevelPosition(1);
        engine = std::make_unique<engine::Engine>(std::vector<engine::SceneDefinition>{
            {"level",
             [](engine::Scene& s) { content::BuildLevelSceneFromFile(s, content::LevelLayoutFile(2)); }}});
        engine->Start(0);
        audio = platform::sdl::OpenAlAudio::OpenLoopback(kRate);
        for (int i = 0; i < 120; ++i)
            Frame();
    }
    void Frame() {
        engine->Tick(1.0f / 60.0f);
        if (audio) {
            audio->Step();
            audio->Render(kRate / 60);
        }
    }
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<platform::sdl::OpenAlAudio> audio;
};

Level& Shared() {
    static Level level;
    return level;
}

void BM_EngineFrame(benchmark::State& state) {
    Level& level = Shared();
    for (auto _ : state)
        level.engine->Tick(1.0f / 60.0f);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

void BM_AudioStep(benchmark::State& state) {
    Level& level = Shared();
    if (!level.audio) {
        state.SkipWithError("no loopback device");
        return;
    }
    for (auto _ : state)
        level.audio->Step();
    state.counters["voices"] = level.audio->VoiceCount();
}
BENCHMARK(BM_AudioStep)->Unit(benchmark::kMicrosecond);

void BM_AudioMixOneFrame(benchmark::State& state) {
    Level& level = Shared();
    if (!level.audio) {
        state.SkipWithError("no loopback device");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(level.audio->Render(kRate / 60));
}
BENCHMARK(BM_AudioMixOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
