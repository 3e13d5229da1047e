// One whole vertex-mode track request (test, upload, normals) on planes of 129², 257² and 513²
// vertices spanning 64 x 64 world units, radius 0.8: the indexed deformer against the plain loop
// over every vertex, in the same run. Before timing, both run the same requests and their
// positions and normals are compared bit for bit; the ratios, from the medians of interleaved
// repetitions, are printed at the end beside their goals.

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include "engine/graphics/mesh.h"
#include "game/ground/procedural_plane_mesh.h"
#include "game/ground/vertex_deformer.h"
#include "tests/support/vertex_deformer_reference.h"

namespace {

struct Request {
    glm::vec3 point;
    glm::vec3 offset;
};

enum class Placement { Path, Scattered };

// Path: a wheel driving over the plane at 0.25 units per physics step, turning gently and
// bouncing off the edges, the way tracks are requested in play. Scattered: every request at a
// random place, so each one starts on memory no recent request touched (the cold case). Every
// request has its own depth, so each one really moves its vertices.
std::vector<Request> MakeRequests(Placement placement) {
    std::mt19937 rng(7u);
    std::uniform_real_distribution<float> place(-31.0f, 31.0f);
    std::uniform_real_distribution<float> depth(-1.0f, -0.1f);
    std::uniform_real_distribution<float> turn(-0.15f, 0.15f);
    std::vector<Request> requests(4096);
    glm::vec2 at(place(rng), place(rng));
    float heading = 0.0f;
    for (Request& r : requests) {
        if (placement == Placement::Scattered) {
            at = glm::vec2(place(rng), place(rng));
        } else {
            heading += turn(rng);
            at += 0.25f * glm::vec2(std::cos(heading), std::sin(heading));
            if (std::abs(at.x) > 31.0f || std::abs(at.y) > 31.0f) {
                heading += 3.14159265f;
                at = glm::clamp(at, glm::vec2(-31.0f), glm::vec2(31.0f));
            }
        }
        r.point = glm::vec3(at.x, 0.0f, at.y);
        r.offset = glm::vec3(0.0f, depth(rng), 0.0f);
    }
    return requests;
}

engine::Mesh MakePlane(int resolution) {
    return game::GeneratePlaneMesh({64.0f, 64.0f, resolution});
}

template <Placement placement>
void BM_Indexed(benchmark::State& state) {
    engine::Mesh mesh = MakePlane(static_cast<int>(state.range(0)));
    game::VertexDeformer deformer;
    deformer.Initialise(mesh);
    const game::SurfacePose pose;
    deformer.PrepareIndex(pose);
    const game::VertexDeformSettings settings;
    const std::vector<Request> requests = MakeRequests(placement);
    std::size_t next = 0;
    for (auto _ : state) {
        const Request& r = requests[next++ % requests.size()];
        deformer.CreateTrack(settings, r.point, settings.frwRadius, r.offset, pose, mesh);
        benchmark::DoNotOptimize(mesh.Normals().data());
    }
}

template <Placement placement>
void BM_Reference(benchmark::State& state) {
    engine::Mesh mesh = MakePlane(static_cast<int>(state.range(0)));
    game::ReferenceVertexDeformer deformer;
    deformer.Initialise(mesh);
    const glm::mat4 pose(1.0f);
    const game::VertexDeformSettings settings;
    const std::vector<Request> requests = MakeRequests(placement);
    std::size_t next = 0;
    for (auto _ : state) {
        const Request& r = requests[next++ % requests.size()];
        deformer.CreateTrack(settings, r.point, settings.frwRadius, r.offset, pose, mesh);
        benchmark::DoNotOptimize(mesh.Normals().data());
    }
}

template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

/// The requests of a benchmark through both deformers: -1 when every position and normal came
/// out bit for bit the same, else the first request after which they differ.
int FirstDifference(int resolution, Placement placement, int count) {
    engine::Mesh ours = MakePlane(resolution);
    engine::Mesh plain = MakePlane(resolution);
    game::VertexDeformer indexed;
    indexed.Initialise(ours);
    const game::SurfacePose pose;
    indexed.PrepareIndex(pose);
    game::ReferenceVertexDeformer reference;
    reference.Initialise(plain);
    const game::VertexDeformSettings settings;
    const std::vector<Request> requests = MakeRequests(placement);
    for (int i = 0; i < count; ++i) {
        const Request& r = requests[static_cast<std::size_t>(i) % requests.size()];
        indexed.CreateTrack(settings, r.point, settings.frwRadius, r.offset, pose, ours);
        reference.CreateTrack(settings, r.point, settings.frwRadius, r.offset, glm::mat4(1.0f), plain);
        if (!SameBits(ours.Vertices(), plain.Vertices()) || !SameBits(ours.Normals(), plain.Normals())) {
            return i;
        }
    }
    return -1;
}

// Five repetitions each, interleaved with the other cases; the ratios use the median CPU time
// (both sides run on one thread).
void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(129)
        ->Arg(257)
        ->Arg(513)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}
BENCHMARK(BM_Indexed<Placement::Path>)->Name("Indexed/path")->Apply(Sizes);
BENCHMARK(BM_Reference<Placement::Path>)->Name("Reference/path")->Apply(Sizes);
BENCHMARK(BM_Indexed<Placement::Scattered>)->Name("Indexed/scattered")->Apply(Sizes);
BENCHMARK(BM_Reference<Placement::Scattered>)->Name("Reference/scattered")->Apply(Sizes);

// Keeps the median CPU time per iteration of every benchmark, to print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred) {
                times[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    std::printf("Bit identity with the reference (positions and normals after each of 400 requests):\n");
    bool identical = true;
    for (Placement placement : {Placement::Path, Placement::Scattered}) {
        for (int size : {129, 257, 513}) {
            const int first = FirstDifference(size, placement, 400);
            identical = identical && first < 0;
            std::printf("  %-9s %d: %s\n", placement == Placement::Path ? "path" : "scattered", size,
                        first < 0 ? "identical" : ("DIFFERS after request " + std::to_string(first)).c_str());
        }
    }
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf(
        "\nWhole request (test, upload, normals), radius 0.8 over 64 x 64 units; median CPU time of\n"
        "interleaved repetitions:\n");
    const std::map<std::string, double> goals = {
        {"path/513", 1000}, {"scattered/257", 100}, {"scattered/513", 300}};
    for (const char* placement : {"path", "scattered"}) {
        for (const char* size : {"129", "257", "513"}) {
            const auto ours = reporter.times.find(std::string("Indexed/") + placement + "/" + size);
            const auto plain = reporter.times.find(std::string("Reference/") + placement + "/" + size);
            if (ours == reporter.times.end() || plain == reporter.times.end()) {
                continue;
            }
            const double ratio = plain->second / ours->second;
            std::printf("  %-9s %s x %s: indexed %6.2f us, plain loop %7.1f us, %5.0fx faster", placement,
                        size, size, ours->second * 1e6, plain->second * 1e6, ratio);
            const auto goal = goals.find(std::string(placement) + "/" + size);
            if (goal != goals.end()) {
                std::printf("   goal >= %.0fx   %s", goal->second, ratio >= goal->second ? "met" : "NOT met");
            }
            std::printf("\n");
        }
    }
    std::printf("  outputs bit-identical to the reference: %s\n", identical ? "yes" : "NO");
    benchmark::Shutdown();
    return 0;
}
