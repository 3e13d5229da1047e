// The deformation worker: these run under the thread sanitizer too (the suite name says Worker).

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/scene/transform.h"
#include "game/ground/track_request.h"
#include "tests/game/ground/ground_fixture.h"

using namespace engine;
using game::Furrow_Object;
using game::WorkerTrackRequest;
using ground_testing::GroundFixture;
using ground_testing::VertexGround;

namespace {

constexpr int kRes = 9;
constexpr float kSide = 8.0f;  // vertices on the whole numbers -4..4
constexpr int kCentre = 4 * kRes + 4;

/// What the worker's passes saw, shared with the test (it outlives the surface).
struct PassLog {
    std::mutex mutex;
    std::vector<WorkerTrackRequest> requests;
    std::atomic<int> passes{0};
    std::atomic<bool> slow{false};
    std::atomic<bool> inSlowPass{false};
    std::atomic<bool> hold{false};
    std::atomic<bool> held{false};
    /// With a number here, only a pass whose copy holds a request at that x is held.
    std::atomic<float> holdAtX{std::numeric_limits<float>::quiet_NaN()};

    bool MustHold(const WorkerTrackRequest& r) const {
        const float x = holdAtX.load();
        return hold.load() && (std::isnan(x) || (r.Thrd_Radius > 0.0f && r.Thrd_AtPoint.x == x));
    }
};

/// Holds the worker at the start of a pass (its request copy already taken) until released; it
/// releases when it goes out of scope, so that the worker can be stopped.
struct HeldWorker {
    PassLog& log;
    /// Holds the next pass, whatever request it took.
    bool Hold() {
        return HoldPass(std::numeric_limits<float>::quiet_NaN(), [] {});
    }
    /// Publishes a request at x and holds the first pass that took it: the worker has it and has
    /// not applied it.
    bool HoldPassTaking(float x, const std::function<void()>& publish) { return HoldPass(x, publish); }
    void Release() { log.hold = false; }
    ~HeldWorker() { Release(); }

private:
    bool HoldPass(float x, const std::function<void()>& publish) {
        log.held = false;
        log.holdAtX = x;
        log.hold = true;
        publish();
        for (int i = 0; i < 20000 && !log.held.load(); ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
        return log.held.load();
    }
};

class FurrowWorker : public GroundFixture {
protected:
    Furrow_Object* StartWorkerGround(std::function<void(Furrow_Object&)> more = {}, bool record = false) {
        auto log = mPasses;
        return StartGround(VertexGround(kRes, kSide, [more, log, record](Furrow_Object& f) {
            f.frw_MultithreadingSupported = true;
            f.frwRadius = 0.5f;
            f.SetWorkerPassHook([log, record](const WorkerTrackRequest& r) {
                while (log->MustHold(r)) {
                    log->held = true;
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                }
                if (record) {
                    std::lock_guard lock(log->mutex);
                    log->requests.push_back(r);
                }
                if (log->slow.load()) {
                    log->inSlowPass = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
                }
                log->passes.fetch_add(1);
            });
            if (more) {
                more(f);
            }
        }));
    }

    /// Waits (without any bound on time in the assertion) until the worker has begun and finished
    /// `n` more passes than now; false when it stalls for seconds.
    bool WaitForPasses(Furrow_Object& surface, std::uint64_t n) {
        const std::uint64_t target = surface.WorkerPasses() + n;
        for (int i = 0; i < 20000 && surface.WorkerPasses() < target; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
        return surface.WorkerPasses() >= target;
    }

    std::shared_ptr<PassLog> mPasses = std::make_shared<PassLog>();
};

}  // namespace

TEST_F(FurrowWorker, StartsAtComponentStartAndChangesNothingBeforeTheFirstRequest) {
    Furrow_Object* surface = StartWorkerGround();
    EXPECT_FALSE(surface->Multithread());  // woken, not started
    Frames(1);
    ASSERT_TRUE(surface->Multithread());
    EXPECT_EQ(surface->Thrd_Radius(), 0.0f);
    EXPECT_EQ(surface->Thrd_RealPos(), Ground()->GetTransform()->Position());
    EXPECT_EQ(surface->Thrd_RealSca(), glm::vec3(1.0f));
    ASSERT_TRUE(WaitForPasses(*surface, 3));
    Frames(3);
    EXPECT_EQ(surface->storedVertices(), surface->startingVertices());
    EXPECT_FALSE(surface->checkForUpdate_Repair());
}

TEST_F(FurrowWorker, NotStartedInTextureModeOrWithoutTheSetting) {
    for (bool textureMode : {true, false}) {
        Furrow_Object* surface = StartGround(VertexGround(kRes, kSide, [textureMode](Furrow_Object& f) {
            f.frw_UseShaderType = textureMode;
            f.frw_MultithreadingSupported = textureMode;
        }));
        Frames(2);
        EXPECT_FALSE(surface->Multithread());
        EXPECT_EQ(surface->WorkerPasses(), 0u);
        mEngine.reset();
    }
}

TEST_F(FurrowWorker, RequestOnlyPublishesAndTheWorkerApplies) {
    Furrow_Object* surface = StartWorkerGround();
    Frames(1);
    surface->PUBLIC_SCRIPTtype_CreateTrack({0, 0, 0}, 0.0f, {0, -1, 0});
    EXPECT_EQ(surface->Thrd_Radius(), 0.5f);
    EXPECT_EQ(surface->Thrd_Dir(), glm::vec3(0, -1, 0));
    EXPECT_TRUE(surface->checkForUpdate_InterSpeed());
    ASSERT_TRUE(WaitForPasses(*surface, 2));
    EXPECT_EQ(surface->storedVertices()[kCentre], glm::vec3(0, -1, 0));
}

TEST_F(FurrowWorker, DisplayShowsTheWorkersProgressOnlyAtTheNextRequest) {
    Furrow_Object* surface = StartWorkerGround();
    Frames(1);
    const std::vector<glm::vec3> flat = surface->DisplayMesh()->Vertices();
    surface->PUBLIC_SCRIPTtype_CreateTrack({0, 0, 0}, 0.0f, {0, -1, 0});
    ASSERT_TRUE(WaitForPasses(*surface, 2));
    Frames(3);
    EXPECT_EQ(surface->DisplayMesh()->Vertices(), flat);
    surface->PUBLIC_SCRIPTtype_CreateTrack({3, 0, 3}, 0.0f, {0, -1, 0});
    EXPECT_EQ(surface->DisplayMesh()->Vertices()[kCentre], glm::vec3(0, -1, 0));
}

TEST_F(FurrowWorker, LatestRequestStaysPressedUnderRepair) {
    Furrow_Object* surface = StartWorkerGround([](Furrow_Object& f) {
        f.frw_RepairSurface = true;
        f.frw_RepairSpeed = 30.0f;  // half the way back every frame
    });
    Frames(1);
    surface->PUBLIC_SCRIPTtype_CreateTrack({0, 0, 0}, 0.0f, {0, -1, 0});
    for (int round = 0; round < 5; ++round) {
        Frames(4);
        // A pass that began after these frames' repair has pressed the area again.
        ASSERT_TRUE(WaitForPasses(*surface, 2));
        EXPECT_EQ(surface->storedVertices()[kCentre], glm::vec3(0, -1, 0)) << round;
        EXPECT_TRUE(surface->checkForUpdate_Repair()) << round;
    }
}

TEST_F(FurrowWorker, StepsRunButStayArmedUntilTheWorkerHasAppliedTheLatestRequest) {
    // The worker held before it took the request, and after it took it but before applying it.
    for (bool taken : {false, true}) {
        for (bool custom : {false, true}) {
            SCOPED_TRACE(testing::Message() << (taken ? "taken" : "not taken") << ", custom " << custom);
            Furrow_Object* surface = StartWorkerGround([custom](Furrow_Object& f) {
                f.frw_CustomInteractionSpeed = custom;
                f.frw_InteractionSpeed = 60.0f;  // the whole way in one frame
                f.frw_RepairSurface = true;
                f.frw_RepairSpeed = 30.0f;  // half the way back every frame
            });
            HeldWorker worker{*mPasses};
            const auto holdBehind = [&](const glm::vec3& at) {
                const auto publish = [&] { surface->PUBLIC_SCRIPTtype_CreateTrack(at, 0.0f, {0, -1, 0}); };
                if (taken) {
                    return worker.HoldPassTaking(at.x, publish);
                }
                const bool held = worker.Hold();
                publish();
                return held;
            };
            Frames(1);
            // A request on flat ground that the held worker has not applied: the steps' tests find
            // nothing to do, yet they must not disarm, or the track would never be shown.
            ASSERT_TRUE(holdBehind({0, 0, 0}));
            Frames(2);
            EXPECT_EQ(surface->storedVertices()[kCentre], glm::vec3(0, 0, 0));
            EXPECT_TRUE(surface->checkForUpdate_Repair());
            EXPECT_TRUE(surface->checkForUpdate_InterSpeed());
            worker.Release();
            ASSERT_TRUE(WaitForPasses(*surface, 2));
            Frames(1);
            EXPECT_LT(surface->DisplayMesh()->Vertices()[kCentre].y, -0.4f);

            // Held again behind a request elsewhere: the first track is no longer re-applied, and
            // the repair keeps relaxing it meanwhile.
            ASSERT_TRUE(holdBehind({3, 0, 3}));
            Frames(3);
            EXPECT_GT(surface->storedVertices()[kCentre].y, -0.2f);
            EXPECT_EQ(surface->storedVertices()[7 * kRes + 7], glm::vec3(3, 0, 3));
            EXPECT_TRUE(surface->checkForUpdate_Repair());
            worker.Release();
            mEngine.reset();
        }
    }
}

TEST_F(FurrowWorker, ContinuousEffectKeepsSinkingWhileTheWorkerRuns) {
    Furrow_Object* surface = StartWorkerGround([](Furrow_Object& f) {
        f.frw_CustomInteractionSpeed = true;
        f.frw_ContinuousEffect = true;
        f.frw_InteractionSpeed = 6.0f;
    });
    Frames(1);
    surface->PUBLIC_SCRIPTtype_CreateTrack({0, 0, 0}, 0.0f, {0, -1, 0});
    float depth = 0.0f;
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(WaitForPasses(*surface, 2));
        Frames(1);
        const float now = surface->originalVertices()[kCentre].y;
        EXPECT_LT(now, depth) << round;
        depth = now;
    }
}

TEST_F(FurrowWorker, ARequestBurstNeverMixesTwoRequestsInOnePass) {
    Furrow_Object* surface = StartWorkerGround({}, true);
    Frames(1);
    Transform* t = Ground()->GetTransform();
    for (int k = 1; k <= 3000; ++k) {
        const float f = static_cast<float>(k);
        t->SetPosition({f, 0.0f, 0.0f});
        t->SetLocalScale({1.0f + f, 1.0f, 1.0f});
        surface->frwRadius = f;
        surface->PUBLIC_SCRIPTtype_CreateTrack({f, 0.0f, -f}, 0.0f, {0.0f, -f, 0.0f});
        if (k % 500 == 0) {
            ASSERT_TRUE(WaitForPasses(*surface, 1));
        }
    }
    ASSERT_TRUE(WaitForPasses(*surface, 2));
    std::lock_guard lock(mPasses->mutex);
    int published = 0;
    for (const WorkerTrackRequest& r : mPasses->requests) {
        if (r.Thrd_Radius == 0.0f)
            continue;  // passes before the first request
        ++published;
        const float k = r.Thrd_Radius;
        EXPECT_EQ(r.Thrd_AtPoint, glm::vec3(k, 0.0f, -k));
        EXPECT_EQ(r.Thrd_Dir, glm::vec3(0.0f, -k, 0.0f));
        EXPECT_EQ(r.Thrd_RealPos, glm::vec3(k, 0.0f, 0.0f));
        EXPECT_EQ(r.Thrd_RealSca, glm::vec3(1.0f + k, 1.0f, 1.0f));
    }
    EXPECT_GT(published, 0);
    EXPECT_EQ(mPasses->requests.back().Thrd_Radius, 3000.0f);
}

TEST_F(FurrowWorker, StopsAtDestroyWhileAPassRuns) {
    Furrow_Object* surface = StartWorkerGround();
    Frames(1);
    surface->PUBLIC_SCRIPTtype_CreateTrack({0, 0, 0}, 0.0f, {0, -1, 0});
    mPasses->slow = true;
    for (int i = 0; i < 20000 && !mPasses->inSlowPass.load(); ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    ASSERT_TRUE(mPasses->inSlowPass.load());
    Destroy(Ground());
    Frames(1);  // destroyed at the end of the frame: the stop is awaited there
    EXPECT_EQ(Ground(), nullptr);
    const int passes = mPasses->passes.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(mPasses->passes.load(), passes);
}

TEST_F(FurrowWorker, StopsAtApplicationQuit) {
    Furrow_Object* surface = StartWorkerGround();
    Frames(1);
    ASSERT_TRUE(surface->Multithread());
    mEngine->Shutdown();
    const int passes = mPasses->passes.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(mPasses->passes.load(), passes);
}
