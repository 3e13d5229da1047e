#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics/mesh.h"
#include "game/ground/procedural_plane_mesh.h"
#include "game/ground/vertex_deformer.h"

namespace {

// The hand-over a surface with a worker uses: one lock per surface, the request published and
// copied whole under it, the worker's pass and each main-thread step holding it, a cooperative
// stop. Whatever the interleaving, the bookkeeping must stay exact.
TEST(VertexDeformerWorker, PassesOnAnotherThreadKeepTheStateExact) {
    engine::Mesh mesh = game::GeneratePlaneMesh({8.0f, 8.0f, 33});
    game::VertexDeformer deformer;
    deformer.Initialise(mesh);
    std::mutex lock;
    game::WorkerTrackRequest published;
    std::atomic<bool> stop{false};
    std::atomic<int> passes{0};

    std::thread worker([&] {
        while (!stop.load()) {
            {
                std::lock_guard<std::mutex> hold(lock);
                const game::WorkerTrackRequest copy = published;
                deformer.ApplyWorkerPass(copy);
            }
            passes.fetch_add(1);
            std::this_thread::yield();
        }
    });

    game::VertexDeformSettings settings;
    settings.frw_MultithreadingSupported = true;
    settings.frw_RepairSurface = true;
    settings.frw_RepairSpeed = 5.0f;
    std::mt19937 rng(11u);
    std::uniform_real_distribution<float> place(-4.0f, 4.0f);
    for (int step = 0; step < 300; ++step) {
        std::lock_guard<std::mutex> hold(lock);
        if (step % 3 == 0) {
            published.Thrd_AtPoint = glm::vec3(place(rng), 0.0f, place(rng));
            published.Thrd_Radius = settings.frwRadius;
            published.Thrd_Dir = glm::vec3(0.05f * place(rng), -0.5f, 0.0f);
            published.Thrd_RealPos = glm::vec3(0.0f);
            published.Thrd_RealRot = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
            published.Thrd_RealSca = glm::vec3(1.0f);
            deformer.FinishRequest(settings, mesh);
        }
        deformer.AfterFrame(settings, 1.0f / 60.0f, mesh);
    }
    // The passes counted so far may all have run before the last request was published, and one
    // may be counted just after this look: two more make sure one pass copied the last request.
    const int passesBeforeTheEnd = passes.load();
    while (passes.load() < std::max(10, passesBeforeTheEnd + 2)) {
        std::this_thread::yield();
    }
    stop.store(true);
    worker.join();

    // One last request shows the target; its normals must be those of a full recomputation.
    deformer.FinishRequest(settings, mesh);
    ASSERT_EQ(mesh.Vertices().size(), deformer.storedVertices().size());
    EXPECT_EQ(std::memcmp(mesh.Vertices().data(), deformer.storedVertices().data(),
                          mesh.Vertices().size() * sizeof(glm::vec3)),
              0);
    engine::Mesh full = mesh;
    full.RecalculateNormals();
    EXPECT_EQ(
        std::memcmp(mesh.Normals().data(), full.Normals().data(), mesh.Normals().size() * sizeof(glm::vec3)),
        0);
    int pressed = 0;
    for (const glm::vec3& v : deformer.storedVertices()) {
        pressed += v.y < -0.1f;
    }
    EXPECT_GT(pressed, 0) << "the worker's passes pressed the latest track";
}

}  // namespace
