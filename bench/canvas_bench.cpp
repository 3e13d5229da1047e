// Canvas drawing of texture-mode ground, each beside a plain reference in the same run: a stamp
// through the drawing brush, a full repair draw, the game's repair (a small picture stretched
// over the canvas, sparse marks) and the PNG export. The reference is the loop as one would
// first write it: per pixel a generic bilinear sample, a call of the brush through
// std::function, and bounds-checked texel access, on one thread; PNG: libpng alone at its defaults
// on the same 8-bit pixels, against the game's export (read-back and encoding) on one thread, on
// the benchmark's picture and on a 2048-pixel canvas raced by the autopilot (level 1). The
// floor is the plain read-modify-write of the same texels with the same threads. Every case runs
// in interleaved repetitions and the ratios, printed at the end beside their goals, come from
// the medians.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "bench/interleaved_args.h"
#include "content/build_list.h"
#include "content/ground_content.h"
#include "engine/core/engine_loop.h"
#include "engine/graphics/canvas_drawing.h"
#include "engine/graphics/canvas_kernel.h"
#include "engine/graphics/canvas_repair.h"
#include "engine/graphics/furrow_brush.h"
#include "engine/graphics/material.h"
#include "engine/graphics/png.h"
#include "engine/graphics/repair_brush.h"
#include "engine/graphics/row_pool.h"
#include "engine/graphics/shader_registry.h"
#include "engine/graphics/texel4.h"
#include "engine/log/log.h"
#include "engine/physics/raycast_query.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "game/ground/furrow_object.h"

using namespace engine;

namespace {

// ---- content ----------------------------------------------------------------------------------

/// Smooth waves of 0..255 with a little grain: a painted ground picture.
std::shared_ptr<Texture2D> GroundPicture(int side, unsigned seed) {
    auto image = Texture2D::Create(side, side);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> grain(-1, 1);
    auto pixels = image->Pixels();
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float fx = x * 6.2831853f / side;
            const float fy = y * 6.2831853f / side;
            auto channel = [&](float a, float b) {
                const float v = 0.5f + 0.25f * std::sin(a * fx * 3 + b) * std::cos(b * fy * 2 + a);
                return static_cast<std::uint8_t>(
                    std::clamp(static_cast<int>(v * 255) + grain(random), 0, 255));
            };
            pixels[static_cast<std::size_t>(y) * side + x] = {channel(1.3f, 0.7f), channel(0.4f, 2.1f),
                                                              channel(2.2f, 1.1f), channel(0.9f, 0.3f)};
        }
    }
    return image;
}

/// A tyre print: bars across a band, soft edges, transparent outside.
std::shared_ptr<Texture2D> TrackGraphic() {
    const int side = 128;
    auto image = Texture2D::Create(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float band = 1.0f - std::min(1.0f, std::abs(x - 63.5f) / 40.0f);
            const bool bar = (y / 8) % 2 == 0;
            const auto a = static_cast<std::uint8_t>(255 * band * (bar ? 1.0f : 0.6f));
            image->SetPixel32(x, y, {40, 30, 20, a});
        }
    }
    return image;
}

// ---- the plain reference ----------------------------------------------------------------------

using PixelFunction = std::function<Color(const Color& canvas, const Color& sample)>;

/// The graphic stretched over the rect, turned about its centre, each covered pixel set to
/// fn(pixel, sample): the straightforward per-pixel loop, reading and writing the texels in place
/// without the per-pixel change bookkeeping SetPixel does (the reference the goals were set
/// against had none); the drawn rect is marked changed once at the end, as any draw marks it.
void ReferenceDraw(RenderTexture& canvas, const Rect& rect, const Texture2D& graphic, float degrees,
                   const PixelFunction& fn) {
    const float r = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    const int x0 = std::max(0, static_cast<int>(std::ceil(rect.x - 0.5f)));
    const int x1 = std::min(canvas.Width(), static_cast<int>(std::ceil(rect.x + rect.width - 0.5f)));
    const int y0 = std::max(0, static_cast<int>(std::ceil(rect.y - 0.5f)));
    const int y1 = std::min(canvas.Height(), static_cast<int>(std::ceil(rect.y + rect.height - 0.5f)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float dx = x + 0.5f - (rect.x + rect.width / 2);
            const float dy = y + 0.5f - (rect.y + rect.height / 2);
            const float u = (dx * c + dy * s) / rect.width + 0.5f;
            const float t = (dy * c - dx * s) / rect.height + 0.5f;
            Color sample;
            if (u >= 0 && u < 1 && t >= 0 && t < 1) {
                sample = graphic.SampleBilinear(u, 1.0f - t);
            }
            float* p = canvas.Row(y) + x * 4;
            const Color out = fn(Color{p[0], p[1], p[2], p[3]}, sample);
            p[0] = out.r;
            p[1] = out.g;
            p[2] = out.b;
            p[3] = out.a;
        }
    }
    if (x0 < x1 && y0 < y1) {
        canvas.MarkChangedRect({x0, y0, x1, y1});
    }
}

template <class Brush>
PixelFunction ReferenceFunction(const Material& material) {
    const typename Brush::Params params = Brush::Prepare(material);
    return [params](const Color& canvas, const Color& sample) {
        return texel::ToColor(Brush::Apply(texel::FromColor(canvas), texel::FromColor(sample), params));
    };
}

// ---- fixtures ---------------------------------------------------------------------------------

struct Scene {
    std::shared_ptr<RenderTexture> canvas;
    std::shared_ptr<Texture2D> graphic = TrackGraphic();
    std::shared_ptr<Texture2D> clean;
    std::shared_ptr<Material> brush = Material::Create(ShaderRegistry::kFurrowBrush);
    std::shared_ptr<Material> repair = Material::Create(ShaderRegistry::kRepairBrush);

    explicit Scene(int side) : canvas(RenderTexture::Create(side, side)), clean(GroundPicture(side, 11)) {
        CanvasDrawing::Copy(*GroundPicture(side, 5), *canvas);
        CanvasDrawing drawing(*canvas);
        for (int i = 0; i < 200; ++i) {
            brush->SetFloat("_Rotation", i * 7.0f);
            drawing.DrawTexture({side * (i % 20) / 20.0f, side * (i / 20) / 10.0f, 150, 150}, *graphic,
                                *brush);
        }
        brush->SetFloat("_Opacity", 0.8f);
    }
};

Scene& SceneOf(int side) {
    static std::map<int, std::unique_ptr<Scene>> scenes;
    auto& s = scenes[side];
    if (!s) {
        s = std::make_unique<Scene>(side);
    }
    return *s;
}

/// Runs with the given number of pool threads (0 = the pool's default) and restores it.
struct Threads {
    explicit Threads(int n) : saved(RowPool::Shared().ThreadCount()) {
        if (n > 0) {
            RowPool::Shared().SetThreadCount(n);
        }
    }
    ~Threads() { RowPool::Shared().SetThreadCount(saved); }
    int saved;
};

const Rect kStampRect{437, 437, 150, 150};

void StampOurs(benchmark::State& state, float degrees, int threads) {
    Scene& scene = SceneOf(1024);
    Threads use(threads);
    scene.brush->SetFloat("_Rotation", degrees);
    for (auto _ : state) {
        CanvasDrawing(*scene.canvas).DrawTexture(kStampRect, *scene.graphic, *scene.brush);
        benchmark::ClobberMemory();
    }
    state.counters["px"] =
        benchmark::Counter(150.0 * 150.0 * state.iterations(), benchmark::Counter::kIsRate);
}

void StampReference(benchmark::State& state, float degrees) {
    Scene& scene = SceneOf(1024);
    scene.brush->SetFloat("_Rotation", degrees);
    const PixelFunction fn = ReferenceFunction<FurrowBrush>(*scene.brush);
    for (auto _ : state) {
        ReferenceDraw(*scene.canvas, kStampRect, *scene.graphic, degrees, fn);
        benchmark::ClobberMemory();
    }
    state.counters["px"] =
        benchmark::Counter(150.0 * 150.0 * state.iterations(), benchmark::Counter::kIsRate);
}

/// The stamp's sampling alone: the same draw without a brush (each texel takes the sample), to
/// tell how much of the stamp's cost over its floor is the bilinear sampling and how much the brush.
void StampPlain(benchmark::State& state, float degrees) {
    Scene& scene = SceneOf(1024);
    Threads use(1);
    for (auto _ : state) {
        // A plain CanvasDrawing draw is never turned; the turned sampling goes through the kernel
        // with an op that keeps the sample, so only the brush's arithmetic is left out.
        if (degrees == 0.0f) {
            CanvasDrawing(*scene.canvas).DrawTexture(kStampRect, *scene.graphic);
        } else {
            canvas_kernel::DrawSource(*scene.canvas, kStampRect, *scene.graphic, degrees,
                                      canvas_kernel::Overwrite{});
        }
        benchmark::ClobberMemory();
    }
    state.counters["px"] =
        benchmark::Counter(150.0 * 150.0 * state.iterations(), benchmark::Counter::kIsRate);
}

/// The same texels as a stamp, each read, changed and written by the simplest loop, rows shared
/// by the same pool with the same thread count.
void StampFloor(benchmark::State& state, int threads) {
    Scene& scene = SceneOf(1024);
    Threads use(threads);
    RenderTexture& canvas = *scene.canvas;
    const int x0 = static_cast<int>(kStampRect.x);
    const int y0 = static_cast<int>(kStampRect.y);
    const int side = static_cast<int>(kStampRect.width);
    for (auto _ : state) {
        RowPool::Shared().For(y0, y0 + side, side, [&](int yb, int ye) {
            for (int y = yb; y < ye; ++y) {
                float* p = canvas.Row(y) + x0 * 4;
                for (int i = 0; i < side * 4; ++i) {
                    p[i] = p[i] * 0.96f + 0.01f;
                }
            }
        });
        benchmark::ClobberMemory();
    }
    state.counters["px"] =
        benchmark::Counter(150.0 * 150.0 * state.iterations(), benchmark::Counter::kIsRate);
}

/// Canvas read and written, clean picture read.
std::int64_t RepairBytes(int side) {
    return static_cast<std::int64_t>(side) * side * (16 * 2 + 4);
}

void RepairOurs(benchmark::State& state, int side, int threads) {
    Scene& scene = SceneOf(side);
    Threads use(threads);
    const Rect all{0, 0, static_cast<float>(side), static_cast<float>(side)};
    for (auto _ : state) {
        CanvasDrawing(*scene.canvas).DrawTexture(all, *scene.clean, *scene.repair);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * RepairBytes(side));
}

void RepairReference(benchmark::State& state, int side) {
    Scene& scene = SceneOf(side);
    const Rect all{0, 0, static_cast<float>(side), static_cast<float>(side)};
    const PixelFunction fn = ReferenceFunction<RepairBrush>(*scene.repair);
    for (auto _ : state) {
        ReferenceDraw(*scene.canvas, all, *scene.clean, 0.0f, fn);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * RepairBytes(side));
}

/// The memory floor: the same bytes moved by the simplest vectorised loop, rows shared by the
/// same pool with the same thread count as the repair it is compared with.
void RepairFloor(benchmark::State& state, int side, int threads) {
    Scene& scene = SceneOf(side);
    Threads use(threads);
    float* data = scene.canvas->Data().data();
    const std::uint8_t* picture = &scene.clean->Pixels().data()->r;
    const std::size_t rowFloats = static_cast<std::size_t>(side) * 4;
    for (auto _ : state) {
        RowPool::Shared().For(0, side, side, [&](int yb, int ye) {
            for (std::size_t i = yb * rowFloats, n = ye * rowFloats; i < n; ++i) {
                data[i] += (picture[i] * (1.0f / 255.0f) - data[i]) * 0.05f;
            }
        });
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * RepairBytes(side));
}

/// The game's repair: the clean picture at a quarter of the canvas's side stretched over it, and
/// between two repairs a handful of fresh tyre prints (the marks of one second of driving).
struct GameRepair {
    std::shared_ptr<RenderTexture> canvas = RenderTexture::Create(1024, 1024);
    std::shared_ptr<const Texture> clean = content::MakeCleanGroundPicture(256, 3);
    std::shared_ptr<Material> brush = Material::Create(ShaderRegistry::kFurrowBrush);
    std::shared_ptr<Material> repair = Material::Create(ShaderRegistry::kRepairBrush);
    std::shared_ptr<Texture2D> graphic = TrackGraphic();
    CanvasRepair tiles;
    int round = 0;

    GameRepair() {
        repair->SetFloat("_Opacity", 0.02f);
        CanvasDrawing::Copy(*clean, *canvas);
        tiles.Prepare(*canvas, clean);
    }
    /// A second of driving: six small prints along a path.
    void Mark() {
        CanvasDrawing drawing(*canvas);
        for (int i = 0; i < 6; ++i, ++round) {
            const float t = static_cast<float>(round % 600);
            brush->SetFloat("_Rotation", t * 3.0f);
            drawing.DrawTexture({100.0f + t * 1.3f, 500.0f + 200.0f * std::sin(t * 0.01f), 24, 24}, *graphic,
                                *brush);
        }
    }
};

GameRepair& GameRepairScene() {
    static GameRepair scene;
    return scene;
}

/// What the game did before: the stretched picture drawn through the repair brush over every texel.
void GameRepairWhole(benchmark::State& state) {
    GameRepair& g = GameRepairScene();
    const Rect all{0, 0, 1024, 1024};
    for (auto _ : state) {
        state.PauseTiming();
        g.Mark();
        state.ResumeTiming();
        CanvasDrawing(*g.canvas).DrawTexture(all, *g.clean, *g.repair);
        benchmark::ClobberMemory();
    }
}

/// What it does now: only the tiles marked since they were last clean.
void GameRepairTiles(benchmark::State& state) {
    GameRepair& g = GameRepairScene();
    double tiles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g.Mark();
        state.ResumeTiming();
        g.tiles.Draw(*g.canvas, g.clean, *g.repair);
        benchmark::ClobberMemory();
        tiles += g.tiles.LastTiles();
    }
    state.counters["tiles"] =
        tiles / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

/// The game's repair spread over frames: the frame the repair falls due (the tiles listed, the
/// first 8 repaired, one of them resampled for the first time; the game's budget) is timed; the rest is
/// repaired untimed, as the frames after it would.
void GameRepairSpread(benchmark::State& state) {
    GameRepair& g = GameRepairScene();
    constexpr int kTilesPerFrame = 8;
    constexpr int kResamplesPerFrame = 1;
    for (auto _ : state) {
        state.PauseTiming();
        g.Mark();
        state.ResumeTiming();
        g.tiles.Start(*g.canvas, g.clean, *g.repair);
        g.tiles.Continue(*g.canvas, kTilesPerFrame, kResamplesPerFrame);
        benchmark::ClobberMemory();
        state.PauseTiming();
        while (g.tiles.Continue(*g.canvas, kTilesPerFrame, kResamplesPerFrame) > 0) {
        }
        state.ResumeTiming();
    }
}

/// A ground canvas as a raced level leaves it: level 1 played from boot to its finish by the
/// autopilot, at the game's default canvas quality (2048 pixels a side); made by the benchmark,
/// never committed.
const RenderTexture& RacedCanvas() {
    static const std::shared_ptr<RenderTexture> canvas = [] {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("offroad_export_bench_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::SetPrefsFile(engine::PrefsFileIn(dir));
        std::shared_ptr<RenderTexture> raced;
        {
            engine::Engine engine(content::BuildList(), engine::EngineSettings{});
            engine.Start(0);
            app::AutopilotSettings settings;
            settings.levels = 1;
            app::Autopilot pilot(settings);
            engine.AddFrameBeginHook([&] { pilot.Step(); });
            int frames = 0;
            for (; frames < 60 * 600 && !pilot.Done() && !pilot.Failed(); ++frames)
                engine.Tick();
            // The main ground, as the game's own export finds it (the fine print tiles near the
            // vehicle are canvases too, on the query-only layer).
            if (engine::Scene* scene = engine::SceneManager::Current()->ActiveScene()) {
                for (game::Furrow_Object* surface : scene->FindComponents<game::Furrow_Object>()) {
                    if (!raced && surface->frw_UseShaderType &&
                        surface->GetGameObject()->Layer() != engine::kQueryOnlyLayer)
                        raced = surface->frw_RenderTex();
                }
                if (!raced)
                    std::fprintf(stderr, "scene %d after %d frames, done %d\n", scene->BuildIndex(), frames,
                                 pilot.Done());
            }
            engine.Shutdown();
        }
        engine::SetPrefsFile({});
        std::filesystem::remove_all(dir);
        if (!raced) {
            std::fprintf(stderr, "the raced level left no ground canvas\n");
            std::exit(1);
        }
        return raced;
    }();
    return *canvas;
}

/// The canvas an export writes: the benchmark's picture, or a raced level's.
const RenderTexture& ExportCanvas(bool raced) {
    return raced ? RacedCanvas() : *SceneOf(1024).canvas;
}

/// Encoded sizes by benchmark group and variant, for the size goal.
std::map<std::string, std::size_t> gExportBytes;

/// The game's export on one thread: the canvas read back to 8 bits, then encoded as it writes it.
void ExportOurs(benchmark::State& state, bool raced, const std::string& name) {
    const RenderTexture& canvas = ExportCanvas(raced);
    Threads use(1);
    std::size_t size = 0;
    for (auto _ : state) {
        auto image = CanvasDrawing::ReadBack(canvas);
        size = Png::Encode(*image).size();
        benchmark::DoNotOptimize(size);
    }
    gExportBytes[name] = size;
    state.counters["KiB"] = static_cast<double>(size) / 1024;
    state.counters["side"] = canvas.Width();
}

/// libpng alone, with its defaults (level and filter choice), on the same 8-bit pixels.
void ExportReference(benchmark::State& state, bool raced, const std::string& name) {
    const auto image = CanvasDrawing::ReadBack(ExportCanvas(raced));
    std::size_t size = 0;
    for (auto _ : state) {
        size = Png::Encode(*image, PngSettings{.canvasEncoder = false}).size();
        benchmark::DoNotOptimize(size);
    }
    gExportBytes[name] = size;
    state.counters["KiB"] = static_cast<double>(size) / 1024;
}

void ReadBackOurs(benchmark::State& state) {
    Scene& scene = SceneOf(1024);
    auto image = Texture2D::Create(1024, 1024);
    for (auto _ : state) {
        CanvasDrawing::ReadPixels(*scene.canvas, *image);
        benchmark::ClobberMemory();
    }
}

// ---- ratios -----------------------------------------------------------------------------------

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            // The median of the repetitions; a single run stands for itself.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                mTimes[run.run_name.str()] = run.GetAdjustedRealTime();
                mFromMedian.insert(run.run_name.str());
            } else if (run.run_type == Run::RT_Iteration && !mFromMedian.count(run.run_name.str())) {
                mTimes[run.run_name.str()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        std::printf(
            "\nRatios (how many times faster than the plain reference; floor = one-thread memory floor):\n");
        for (const auto& [name, time] : mTimes) {
            const auto slash = name.find('/');
            const std::string group = name.substr(0, slash);
            const std::string variant = name.substr(slash + 1, name.find('/', slash + 1) - slash - 1);
            if (variant == "reference" || variant.rfind("floor", 0) == 0) {
                continue;
            }
            auto ref = std::find_if(mTimes.begin(), mTimes.end(), [&](const auto& t) {
                return t.first.rfind(group + "/reference", 0) == 0;
            });
            auto floor = mTimes.find(group + "/floor");
            if (ref != mTimes.end() && variant != "floor") {
                std::printf("  %-14s %-12s %8.1fx", group.c_str(), variant.c_str(), ref->second / time);
                if (floor != mTimes.end()) {
                    std::printf("   time / floor %.2f", time / floor->second);
                }
                std::printf("\n");
            }
        }
    }

    /// One ratio beside its goal: `faster` tells whether the goal is a least or a most.
    void Goal(const char* what, const std::string& num, const std::string& den, double goal,
              bool least) const {
        auto a = Find(num);
        auto b = Find(den);
        if (a == mTimes.end() || b == mTimes.end()) {
            return;
        }
        const double ratio = a->second / b->second;
        const bool met = least ? ratio >= goal : ratio <= goal;
        std::printf("  %-52s %8.2fx   goal %s %.2fx   %s\n", what, ratio, least ? ">=" : "<=", goal,
                    met ? "met" : "NOT met");
    }

    /// A ratio shown without a goal.
    void Ratio(const char* what, const std::string& num, const std::string& den) const {
        auto a = Find(num);
        auto b = Find(den);
        if (a != mTimes.end() && b != mTimes.end()) {
            std::printf("  %-52s %8.2fx   (no goal)\n", what, a->second / b->second);
        }
    }

    void PrintGoals(const std::string& all) const {
        std::printf("\nGoals (ratios of medians of interleaved repetitions):\n");
        Goal("stamp straight, 1 thread, vs the naive loop", "Stamp150/reference", "Stamp150/1thread", 15,
             true);
        Goal("stamp turned, 1 thread, vs the naive loop", "Stamp150turned/reference",
             "Stamp150turned/1thread", 10, true);
        Goal("stamp straight, 1 thread, / its floor", "Stamp150/1thread", "Stamp150/floor1thread", 4, false);
        Goal("stamp turned, 1 thread, / its floor", "Stamp150turned/1thread", "Stamp150turned/floor1thread",
             4, false);
        // What bounds stamp / floor: the sampling alone against the floor, and the brush on top of it.
        Goal("  bound: stamp straight's sampling alone / floor", "Stamp150/sampling1thread",
             "Stamp150/floor1thread", 4, false);
        Goal("  bound: stamp turned's sampling alone / floor", "Stamp150turned/sampling1thread",
             "Stamp150turned/floor1thread", 4, false);
        Goal(("stamp straight, " + all + ", / its floor").c_str(), "Stamp150/" + all, "Stamp150/floor" + all,
             4, false);
        Goal("whole repair 1024, 1 thread, / floor 1 thread", "Repair1024/1thread", "Repair1024/floor1thread",
             1.25, false);
        Goal(("whole repair 1024, " + all + ", / floor " + all).c_str(), "Repair1024/" + all,
             "Repair1024/floor" + all, 1.25, false);
        Goal("game repair (256 on 1024, sparse marks), old pass / tiles", "GameRepair/wholepass",
             "GameRepair/tiles", 1, true);
        Ratio("game repair, the frame it falls due: spread / at once", "GameRepair/spreadframe",
              "GameRepair/tiles");
        // The goal is set on a raced canvas; the benchmark's noisier picture is shown beside it.
        Ratio("PNG export, benchmark picture, 1 thread, vs libpng", "Export1024/reference",
              "Export1024/ours");
        Goal("PNG export, raced 2048 canvas, 1 thread, vs libpng", "ExportRaced2048/reference",
             "ExportRaced2048/ours", 5, true);
        for (const char* group : {"Export1024", "ExportRaced2048"}) {
            auto ours = gExportBytes.find(std::string(group) + "/ours");
            auto reference = gExportBytes.find(std::string(group) + "/reference");
            if (ours == gExportBytes.end() || reference == gExportBytes.end() || reference->second == 0)
                continue;
            const double ratio = static_cast<double>(ours->second) / static_cast<double>(reference->second);
            std::printf("  %-52s %8.2fx   goal <= 1.30x   %s\n",
                        (std::string(group) + " file size / libpng's").c_str(), ratio,
                        ratio <= 1.3 ? "met" : "NOT met");
        }
    }

private:
    /// The time of a benchmark; its name may carry a suffix such as "/iterations:3".
    std::map<std::string, double>::const_iterator Find(const std::string& name) const {
        return std::find_if(mTimes.begin(), mTimes.end(), [&](const auto& t) {
            return t.first == name || t.first.rfind(name + "/", 0) == 0;
        });
    }

    std::map<std::string, double> mTimes;
    std::set<std::string> mFromMedian;
};

}  // namespace

int main(int argc, char** argv) {
    Log::SetConsoleEnabled(false);
    const int pool = RowPool::Shared().ThreadCount();
    const std::string all = std::to_string(pool) + "threads";
    using benchmark::RegisterBenchmark;
    for (float degrees : {0.0f, 37.0f}) {
        const std::string group = degrees == 0.0f ? "Stamp150" : "Stamp150turned";
        RegisterBenchmark((group + "/" + all).c_str(), StampOurs, degrees, 0);
        RegisterBenchmark((group + "/2threads").c_str(), StampOurs, degrees, 2);
        RegisterBenchmark((group + "/1thread").c_str(), StampOurs, degrees, 1);
        RegisterBenchmark((group + "/floor" + all).c_str(), StampFloor, 0);
        RegisterBenchmark((group + "/floor1thread").c_str(), StampFloor, 1);
        RegisterBenchmark((group + "/sampling1thread").c_str(), StampPlain, degrees);
        RegisterBenchmark((group + "/reference").c_str(), StampReference, degrees);
    }
    for (int side : {1024, 4096}) {
        const std::string group = "Repair" + std::to_string(side);
        RegisterBenchmark((group + "/" + all).c_str(), RepairOurs, side, 0);
        RegisterBenchmark((group + "/2threads").c_str(), RepairOurs, side, 2);
        RegisterBenchmark((group + "/1thread").c_str(), RepairOurs, side, 1);
        RegisterBenchmark((group + "/floor" + all).c_str(), RepairFloor, side, 0);
        RegisterBenchmark((group + "/floor1thread").c_str(), RepairFloor, side, 1);
        RegisterBenchmark((group + "/reference").c_str(), RepairReference, side)
            ->Iterations(side > 1024 ? 2 : 10);
    }
    RegisterBenchmark("GameRepair/wholepass", GameRepairWhole)->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("GameRepair/tiles", GameRepairTiles)->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("GameRepair/spreadframe", GameRepairSpread)->Unit(benchmark::kMicrosecond);
    for (bool raced : {false, true}) {
        const std::string group = raced ? "ExportRaced2048" : "Export1024";
        RegisterBenchmark((group + "/ours").c_str(), ExportOurs, raced, group + "/ours")
            ->Unit(benchmark::kMillisecond);
        RegisterBenchmark((group + "/reference").c_str(), ExportReference, raced, group + "/reference")
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    RegisterBenchmark("ReadBack1024/ours", ReadBackOurs);

    bench_support::InitializeInterleaved(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    reporter.PrintGoals(all);
    benchmark::Shutdown();
    return 0;
}
