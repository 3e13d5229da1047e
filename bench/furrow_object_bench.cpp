// One physics step's contact on a soft-ground patch of 129² vertices (four contact points along a
// wheel's path) handled by the surface component, against the deformer called directly and against
// the plain loop over every vertex, in the same run; and a texture-mode stamp and export through the
// component against the canvas calls it makes. Ratios are printed at the end.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include "content/ground_content.h"
#include "engine/core/engine_loop.h"
#include "engine/graphics/canvas_drawing.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/png.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/texture2d.h"
#include "engine/log/log.h"
#include "engine/physics/collision.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/ground/furrow_object.h"
#include "game/ground/procedural_plane_mesh.h"
#include "game/ground/vertex_deformer.h"
#include "tests/support/vertex_deformer_reference.h"

namespace {

// Nanoseconds per iteration by benchmark name, filled by ReportRuns while the benchmarks run and
// read by PrintRatio afterwards.
std::map<std::string, double> gNanos;

/// Four contact points of a wheel at step k of a path across the 14 x 14 patch.
std::vector<glm::vec3> ContactPoints(std::size_t k) {
    // Runs from -6 at k = 0 through 0 at k = 100 to 5.94 at k = 199, then starts over, so even the
    // point 0.1 further on stays within 7 of the middle.
    const float s = static_cast<float>(k % 200) * 0.06f - 6.0f;
    return {{s, 0.0f, -0.1f}, {s + 0.05f, 0.0f, 0.0f}, {s + 0.1f, 0.0f, 0.1f}, {s, 0.0f, 0.05f}};
}

/// An engine with one scene holding the content's soft patch and main ground.
struct GroundScene {
    // The objects are looked up after Start, and the raw pointers are borrowed from the scene, so
    // they must not outlive engine. No benchmark here ticks the engine: the ball only serves as
    // the collider named in hand-made contacts.
    GroundScene() {
        engine::Log::SetConsoleEnabled(false);
        std::vector<engine::SceneDefinition> list{{"ground", [](engine::Scene& s) {
                                                       content::AddSoftGroundPatch(s, {0, 0, 0});
                                                       content::AddMainGround(s, {0, -5, 0}, 100.0f);
                                                       engine::GameObject* ball = s.CreateObject("ball");
                                                       ball->GetTransform()->SetPosition({0, 50, 0});
                                                       ball->AddComponent<engine::SphereCollider>();
                                                   }}};
        engine = std::make_unique<engine::Engine>(std::move(list));
        engine->Start();
        engine::Scene* scene = engine->Scenes().ActiveScene();
        patch = scene->FindObject("SoftGroundPatch")->GetComponent<game::Furrow_Object>();
        main = scene->FindObject("MainGround")->GetComponent<game::Furrow_Object>();
        patch->frw_CustomInteractionSpeed = false;  // every contact uploads, the costly case
        ball = scene->FindObject("ball")->GetComponent<engine::SphereCollider>();
    }
    std::unique_ptr<engine::Engine> engine;
    game::Furrow_Object* patch = nullptr;
    game::Furrow_Object* main = nullptr;
    engine::SphereCollider* ball = nullptr;
};

void BM_ComponentContact(benchmark::State& state) {
    // Built ahead of the loop and so not timed. The library may call this function several times
    // while it settles the iteration count, each time with a fresh scene and k back at 0.
    GroundScene g;
    engine::Collision c;
    c.collider = engine::Ref<engine::Collider>(g.ball);
    std::size_t k = 0;
    for (auto _ : state) {
        // Without this the list would grow by four points per iteration and later steps would cost
        // more than earlier ones.
        c.contacts.clear();
        for (const glm::vec3& p : ContactPoints(k++)) {
            engine::ContactPoint cp;
            cp.point = p;
            c.contacts.push_back(cp);
        }
        g.patch->OnCollisionStay(c);
        benchmark::DoNotOptimize(g.patch->DisplayMesh()->Vertices().data());
    }
}

engine::Mesh PatchMesh() {
    // 129 vertices a side leave 128 gaps of 14 / 128, about 0.11, so the contact radius of 0.3
    // used below spans fewer than three gaps.
    return game::GeneratePlaneMesh({14.0f, 14.0f, 129});
}

// The deformer without the component around it: four CreateTrack calls per iteration, one for each
// contact point. The mesh is kept between iterations, so once the path repeats after 200 steps the
// tracks fall on ground already visited.
void BM_KernelContact(benchmark::State& state) {
    engine::Mesh mesh = PatchMesh();
    game::VertexDeformer deformer;
    deformer.Initialise(mesh);
    game::VertexDeformSettings settings;
    settings.frwRadius = 0.3f;
    const game::SurfacePose pose;
    std::size_t k = 0;
    for (auto _ : state) {
        for (const glm::vec3& p : ContactPoints(k++)) {
            deformer.CreateTrack(settings, p, settings.frwRadius, {0.0f, -0.12f, 0.0f}, pose, mesh);
        }
        benchmark::DoNotOptimize(mesh.Vertices().data());
    }
}

// Mesh, path, radius and the 0.12 downward vector must stay equal to those in BM_KernelContact, or
// the two component ratios would no longer share the same work.
void BM_ReferenceContact(benchmark::State& state) {
    engine::Mesh mesh = PatchMesh();
    game::ReferenceVertexDeformer reference;
    reference.Initialise(mesh);
    game::VertexDeformSettings settings;
    settings.frwRadius = 0.3f;
    const glm::mat4 identity(1.0f);
    std::size_t k = 0;
    for (auto _ : state) {
        for (const glm::vec3& p : ContactPoints(k++)) {
            reference.CreateTrack(settings, p, settings.frwRadius, {0.0f, -0.12f, 0.0f}, identity, mesh);
        }
        benchmark::DoNotOptimize(mesh.Vertices().data());
    }
}

// One opaque colour throughout; both stamp benchmarks use it, so their pictures cannot differ.
std::shared_ptr<engine::Texture2D> Graphic() {
    auto t = engine::Texture2D::Create(64, 64);
    for (engine::Color32& p : t->Pixels())
        p = {200, 200, 200, 255};
    return t;
}

void BM_ComponentStamp(benchmark::State& state) {
    GroundScene g;
    auto graphic = Graphic();
    std::size_t k = 0;
    for (auto _ : state) {
        // Steps through 97 positions from 0 to 96/97, never reaching 1, so successive stamps land
        // in different places. BM_DirectStamp repeats the same sequence.
        const float u = static_cast<float>(k++ % 97) / 97.0f;
        g.main->PUBLIC_SHADERtype_CreateTrack({u, 0.5f}, 40.0f, graphic, nullptr, 0.0f);
    }
}

void BM_DirectStamp(benchmark::State& state) {
    auto canvas = engine::RenderTexture::Create(1024, 1024);
    auto graphic = Graphic();
    std::size_t k = 0;
    for (auto _ : state) {
        const float u = static_cast<float>(k++ % 97) / 97.0f;
        const glm::vec2 c = engine::CanvasDrawing::UvToPixel({u, 0.5f}, *canvas);
        engine::CanvasDrawing drawing(*canvas);
        // The rect is given by its corner, so half the size of 40 is taken off to centre it: c.x =
        // 512 gives 492 to 532.
        drawing.DrawTexture({c.x - 20.0f, c.y - 20.0f, 40.0f, 40.0f}, *graphic);
    }
}

// The path is worked out once and shared by both export benchmarks, which write over the same
// file, and by main, which removes it.
const std::string& ExportPath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / "furrow_bench_canvas.png").string();
    return path;
}

void BM_ComponentExport(benchmark::State& state) {
    GroundScene g;
    for (auto _ : state) {
        g.main->PUBLIC_SHADERtype_SaveSurfaceCanvas(ExportPath());
    }
}

void BM_DirectExport(benchmark::State& state) {
    GroundScene g;
    // Taken from the same kind of scene as BM_ComponentExport, because encoding time depends on
    // the picture. The reference is into g, which has to live through the loop.
    const engine::RenderTexture& canvas = *g.main->frw_RenderTex();
    for (auto _ : state) {
        auto image = engine::CanvasDrawing::ReadBack(canvas);
        const auto bytes = engine::Png::Encode(*image);
        engine::Png::WriteFile(ExportPath(), bytes);
    }
}

BENCHMARK(BM_ComponentContact);
BENCHMARK(BM_KernelContact);
BENCHMARK(BM_ReferenceContact);
BENCHMARK(BM_ComponentStamp);
BENCHMARK(BM_DirectStamp);
BENCHMARK(BM_ComponentExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectExport)->Unit(benchmark::kMillisecond);

/// Keeps each run's time per iteration to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // The adjusted time comes in the run's own unit: 2.5 ms is stored as 2500000. Any unit
            // other than milliseconds is taken as nanoseconds, so a benchmark registered in
            // microseconds would need its own factor here. Repetitions share a name, and the last
            // one reported stays.
            gNanos[r.benchmark_name()] =
                r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMillisecond ? 1e6 : 1.0);
        }
        // The base class still prints the usual table; this override only listens in.
        ConsoleReporter::ReportRuns(runs);
    }
};

// The names must match the benchmark functions' exactly. A pair with a missing side, as when a
// filter leaves one out, prints nothing; count is asked first because operator[] would insert a
// zero entry. Times of 3000 and 2000 print 1.500.
void PrintRatio(const char* what, const char* a, const char* b) {
    if (gNanos.count(a) && gNanos.count(b) && gNanos[b] > 0.0) {
        std::printf("%-52s %8.3f\n", what, gNanos[a] / gNanos[b]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Takes the library's own flags from the command line, so it has to come before the run.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratios (lower is faster)\n");
    PrintRatio("component contact / deformer called directly", "BM_ComponentContact", "BM_KernelContact");
    PrintRatio("component contact / plain loop over every vertex", "BM_ComponentContact",
               "BM_ReferenceContact");
    PrintRatio("component stamp / canvas draw called directly", "BM_ComponentStamp", "BM_DirectStamp");
    PrintRatio("component export / read-back, encode, write", "BM_ComponentExport", "BM_DirectExport");
    // Comes after every export has run; when none did, there is no file and remove simply returns
    // false.
    std::filesystem::remove(ExportPath());
    benchmark::Shutdown();
    return 0;
}
