// What a static world costs a frame: a level's obstacles never move, so a frame with 700 of them
// should cost about what it costs with 50. Each frame is one fixed step of a scene with a ground
// slab, the level's obstacles (rocks, logs and trees as the levels make them) well away from a
// driven box, and the rays a driven vehicle casts every step: four wheel rays down and three
// feelers ahead. The ratio of the two frame costs comes from one run of interleaved repetitions.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/interleaved_args.h"
#include "content/level_layout.h"
#include "content/world_content.h"
#include "engine/core/engine_loop.h"
#include "engine/log/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"

namespace {

constexpr float kStep = 0.02f;
// The driven box circles inside this radius; the obstacles stand outside it, so both worlds give
// the box the same contacts and differ only in what stands still.
constexpr float kDriveRadius = 20.0f;

void Build(engine::Scene& scene, int obstacles) {
    engine::GameObject* ground = scene.CreateObject("Ground");
    ground->GetTransform()->SetPosition({0.0f, -0.5f, 0.0f});
    ground->AddComponent<engine::BoxCollider>()->SetSize({1200.0f, 1.0f, 1200.0f});
    const char* kinds[] = {"rock", "log", "tree", "fence"};
    for (int i = 0; i < obstacles; ++i) {
        // A golden-angle spiral: even cover of a disc, the same first obstacles in both worlds.
        const float radius = 40.0f + 11.0f * std::sqrt(static_cast<float>(i) * 4.0f);
        const float angle = static_cast<float>(i) * 2.39996f;
        content::ObstacleLayout layout;
        layout.kind = kinds[i % 4];
        layout.position = {radius * std::cos(angle), 0.0f, radius * std::sin(angle)};
        layout.size = {1.5f, 2.0f, 3.0f};
        layout.yaw = static_cast<float>(i * 37 % 360);
        content::AddObstacle(scene, layout);
    }
    engine::GameObject* car = scene.CreateObject("Car");
    car->GetTransform()->SetPosition({kDriveRadius, 0.6f, 0.0f});
    car->AddComponent<engine::BoxCollider>()->SetSize({1.8f, 1.0f, 4.0f});
    car->AddComponent<engine::Rigidbody>()->SetMass(1200.0f);
}

/// One world, run to rest on the ground before timing.
struct World {
    explicit World(int obstacles) {
        engine::Log::SetConsoleEnabled(false);
        std::vector<engine::SceneDefinition> list;
        list.push_back({"static world", [obstacles](engine::Scene& s) { Build(s, obstacles); }});
        engine = std::make_unique<engine::Engine>(std::move(list));
        engine->Start(0);
        scene = engine->Scenes().ActiveScene();
        car = scene->FindObject("Car");
        body = car->GetComponent<engine::Rigidbody>();
        for (int i = 0; i < 50; ++i)
            Frame();
    }

    // The frame: the vehicle's rays and its drive force (as its controller casts and applies them
    // in its fixed update), then the step.
    void Frame() {
        engine::PhysicsWorld& physics = scene->System<engine::PhysicsWorld>();
        engine::Transform* t = car->GetTransform();
        const glm::vec3 position = t->Position();
        const glm::vec3 toward = glm::normalize(glm::vec3(-position.z, 0.0f, position.x));
        engine::RaycastQuery wheels;
        wheels.ignoreBody = body;
        wheels.maxDistance = 0.9f;
        for (const glm::vec3 anchor : {glm::vec3(-0.8f, 0.0f, 1.5f), glm::vec3(0.8f, 0.0f, 1.5f),
                                       glm::vec3(-0.8f, 0.0f, -1.5f), glm::vec3(0.8f, 0.0f, -1.5f)}) {
            engine::RaycastHit hit;
            hits += physics.Raycast(t->TransformPoint(anchor), -t->Up(), hit, wheels) ? 1 : 0;
        }
        engine::RaycastQuery feelers;
        feelers.ignoreBody = body;
        feelers.maxDistance = 25.0f;
        for (int i = -1; i <= 1; ++i) {
            const float a = 0.4f * static_cast<float>(i);
            const glm::vec3 right{toward.z, 0.0f, -toward.x};
            engine::RaycastHit hit;
            hits += physics.Raycast(position + toward * 2.6f + glm::vec3(0.0f, 0.6f, 0.0f),
                                    toward * std::cos(a) + right * std::sin(a), hit, feelers)
                        ? 1
                        : 0;
        }
        // Keep it circling, awake, inside the clear ring.
        const glm::vec3 inward = -glm::vec3(position.x, 0.0f, position.z) / kDriveRadius;
        if (glm::length(body->Velocity()) < 8.0f)
            body->AddForce(toward * 6000.0f + inward * 3000.0f);
        engine->Tick(kStep);
    }

    std::unique_ptr<engine::Engine> engine;
    engine::Scene* scene = nullptr;
    engine::GameObject* car = nullptr;
    engine::Rigidbody* body = nullptr;
    long hits = 0;
};

void StaticWorld(benchmark::State& state) {
    World world(static_cast<int>(state.range(0)));
    for (auto _ : state)
        world.Frame();
    state.counters["simulated"] = world.scene->System<engine::PhysicsWorld>().SimulatedObjectCount();
    benchmark::DoNotOptimize(world.hits);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                mTimes[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintGoal() const {
        // A name may carry a suffix such as "/min_time:0.500".
        auto find = [&](const std::string& name) {
            return std::find_if(mTimes.begin(), mTimes.end(), [&](const auto& t) {
                return t.first == name || t.first.rfind(name + "/", 0) == 0;
            });
        };
        auto few = find("StaticWorld/50");
        auto many = find("StaticWorld/700");
        if (few == mTimes.end() || many == mTimes.end())
            return;
        const double ratio = many->second / few->second;
        std::printf("\nGoals (ratios of medians of interleaved repetitions):\n");
        std::printf("  %-52s %8.2fx   goal <= 1.25x   %s\n", "frame with 700 obstacles / with 50", ratio,
                    ratio <= 1.25 ? "met" : "NOT met");
    }

private:
    std::map<std::string, double> mTimes;
};

}  // namespace

BENCHMARK(StaticWorld)->Arg(50)->Arg(700)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

int main(int argc, char** argv) {
    bench_support::InitializeInterleaved(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintGoal();
    benchmark::Shutdown();
    return 0;
}
