// Canvas drawing of texture-mode ground, each beside a plain reference in the same run: a stamp
// through the drawing brush, a full repair draw, and the PNG export. The reference is the loop
// as one would first write it: per pixel a generic bilinear sample, a call of the brush through
// std::function, and bounds-checked texel access, on one thread; PNG at libpng's defaults.
// The ratios are printed at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/graphics/canvas_drawing.h"
#include "engine/graphics/furrow_brush.h"
#include "engine/graphics/material.h"
#include "engine/graphics/png.h"
#include "engine/graphics/repair_brush.h"
#include "engine/graphics/row_pool.h"
#include "engine/graphics/shader_registry.h"
#include "engine/graphics/texel4.h"
#include "engine/log/log.h"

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
/// fn(pixel, sample): the straightforward per-pixel loop.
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
            canvas.SetPixel(x, y, fn(canvas.GetPixel(x, y), sample));
        }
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

/// The memory floor of one thread: the same bytes moved by the simplest vectorised loop.
void RepairFloor(benchmark::State& state, int side) {
    Scene& scene = SceneOf(side);
    float* data = scene.canvas->Data().data();
    const std::uint8_t* picture = &scene.clean->Pixels().data()->r;
    const std::size_t n = scene.canvas->Data().size();
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) {
            data[i] += (picture[i] * (1.0f / 255.0f) - data[i]) * 0.05f;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * RepairBytes(side));
}

void ExportOurs(benchmark::State& state) {
    Scene& scene = SceneOf(1024);
    std::size_t size = 0;
    for (auto _ : state) {
        auto image = CanvasDrawing::ReadBack(*scene.canvas);
        size = Png::Encode(*image).size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["KiB"] = static_cast<double>(size) / 1024;
}

void ExportReference(benchmark::State& state) {
    Scene& scene = SceneOf(1024);
    std::size_t size = 0;
    for (auto _ : state) {
        auto image = Texture2D::Create(1024, 1024);
        for (int y = 0; y < 1024; ++y) {
            for (int x = 0; x < 1024; ++x) {
                image->SetPixel(x, y, scene.canvas->GetPixel(x, y));
            }
        }
        size = Png::Encode(*image, PngSettings{-1, false}).size();
        benchmark::DoNotOptimize(size);
    }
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
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                mTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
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
            if (variant == "reference") {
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

private:
    std::map<std::string, double> mTimes;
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
        RegisterBenchmark((group + "/reference").c_str(), StampReference, degrees);
    }
    for (int side : {1024, 4096}) {
        const std::string group = "Repair" + std::to_string(side);
        RegisterBenchmark((group + "/" + all).c_str(), RepairOurs, side, 0);
        RegisterBenchmark((group + "/2threads").c_str(), RepairOurs, side, 2);
        RegisterBenchmark((group + "/1thread").c_str(), RepairOurs, side, 1);
        RegisterBenchmark((group + "/floor").c_str(), RepairFloor, side);
        RegisterBenchmark((group + "/reference").c_str(), RepairReference, side)
            ->Iterations(side > 1024 ? 2 : 10);
    }
    RegisterBenchmark("Export1024/ours", ExportOurs)->Unit(benchmark::kMillisecond);
    RegisterBenchmark("Export1024/reference", ExportReference)->Unit(benchmark::kMillisecond);
    RegisterBenchmark("ReadBack1024/ours", ReadBackOurs);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
