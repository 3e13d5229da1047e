// The interface's CPU work for one frame of the real menu: walking the scene's widgets, setting
// their texts and filling the frame's vertex array (no GL: the driver's share is not ours). Beside
// it, in the same run, the floor of that work: copying the same vertices into a reserved array.
// Counters: quads, draw calls (batches) and vertex bytes uploaded per frame.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/build_list.h"
#include "content/content_paths.h"
#include "engine/core/engine_loop.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "platform/interface/font_atlas.h"
#include "platform/interface/ui_batcher.h"
#include "platform/interface/widget_painter.h"

using namespace platform::interface;

namespace {

/// The real build, run to the main menu once for every benchmark of the binary.
struct Menu {
    Menu() {
        engine::Log::SetConsoleEnabled(false);
        folder = std::filesystem::temp_directory_path() / "offroad-ui-bench";
        std::filesystem::create_directories(folder);
        engine::SetPrefsFile(engine::PrefsFileIn(folder));
        engine = std::make_unique<engine::Engine>(content::BuildList());
        engine->Start(0);
        for (int i = 0; i < 1200 && engine->Scenes().ActiveBuildIndex() != 1; ++i)
            engine->RunFrames(1);
        engine->RunFrames(30);
        atlas.Load(FontAtlasSettings::InFolder(content::FontDir()));
    }
    ~Menu() {
        engine.reset();
        engine::SetPrefsFile({});
        std::filesystem::remove_all(folder);
    }
    engine::Scene& Scene() { return *engine->Scenes().ActiveScene(); }
    void Press(const char* name) {
        for (engine::GameObject* o : Scene().Objects()) {
            if (o->Name() == name && o->ActiveInHierarchy())
                o->GetComponent<engine::Button>()->Click();
        }
        engine->RunFrames(5);
    }

    std::filesystem::path folder;
    std::unique_ptr<engine::Engine> engine;
    FontAtlas atlas;
};

Menu& TheMenu() {
    static Menu menu;
    return menu;
}

void PaintPanel(benchmark::State& state, const char* open) {
    Menu& menu = TheMenu();
    if (open)
        menu.Press(open);
    WidgetPainter painter(menu.atlas);
    UiBatcher batcher;
    for (auto _ : state) {
        batcher.Clear();
        painter.Paint(menu.Scene(), {1280, 720}, 1.0f / 60.0f, batcher);
        benchmark::DoNotOptimize(batcher.Vertices().data());
    }
    state.counters["quads"] = batcher.QuadCount();
    state.counters["draw_calls"] = static_cast<double>(batcher.Batches().size());
    state.counters["vertex_bytes"] = static_cast<double>(batcher.Vertices().size() * sizeof(UiVertex));
    if (open)
        menu.Press(open == std::string("LevelSelect") ? "LevelSelectBack" : "SettingsClose");
}

/// The floor: the same frame's vertices copied into an array that is already big enough.
void CopyVertices(benchmark::State& state, const char* open) {
    Menu& menu = TheMenu();
    if (open)
        menu.Press(open);
    WidgetPainter painter(menu.atlas);
    UiBatcher batcher;
    painter.Paint(menu.Scene(), {1280, 720}, 1.0f / 60.0f, batcher);
    const std::vector<UiVertex> source = batcher.Vertices();
    std::vector<UiVertex> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * sizeof(UiVertex));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    if (open)
        menu.Press(open == std::string("LevelSelect") ? "LevelSelectBack" : "SettingsClose");
}

void MainPanel(benchmark::State& state) {
    PaintPanel(state, nullptr);
}
void LevelList(benchmark::State& state) {
    PaintPanel(state, "LevelSelect");
}
void MainPanelCopyFloor(benchmark::State& state) {
    CopyVertices(state, nullptr);
}
void LevelListCopyFloor(benchmark::State& state) {
    CopyVertices(state, "LevelSelect");
}

}  // namespace

BENCHMARK(MainPanel)->Unit(benchmark::kMicrosecond);
BENCHMARK(MainPanelCopyFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(LevelList)->Unit(benchmark::kMicrosecond);
BENCHMARK(LevelListCopyFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
