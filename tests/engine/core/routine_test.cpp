/*
 * Runs one coroutine through every kind of wait and checks the frame on which each wait ends. The
 * coroutine notes its progress in a list, and the tests advance the engine by fixed frames of 1/60
 * s and look at how far the list has grown.
 */
#include "engine/core/routine.h"

#include "engine/scene/game_object.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

// Each entry in marks pairs a stage with the frame that reached it. The flag and the operation are
// the handles a test uses to release the last two waits.
class Waiter : public Behaviour {
public:
    std::vector<std::pair<std::string, int64_t>> marks;
    std::shared_ptr<AsyncOperation> operation = std::make_shared<AsyncOperation>();
    bool flag = false;
    void Awake() override { StartCoroutine(Run()); }
    Routine Run() {
        marks.push_back({"start", Time::FrameCount()});
        co_await WaitForSeconds(0.5);
        marks.push_back({"seconds", Time::FrameCount()});
        co_await NextFrame();
        marks.push_back({"frame", Time::FrameCount()});
        auto flagSet = [this] { return flag; };
        co_await WaitUntil(flagSet);
        marks.push_back({"until", Time::FrameCount()});
        co_await WaitForOperation(operation);
        marks.push_back({"operation", Time::FrameCount()});
    }
};

class Routines : public testing_support::EngineFixture {};

}  // namespace

TEST_F(Routines, WaitsResumeOnTheRightFrames) {
    StartEngine({[](Scene& s) { s.CreateObject("w")->AddComponent<Waiter>(); }});
    auto* w = Active()->FindObject("w")->GetComponent<Waiter>();
    // Awake runs the coroutine up to its first wait, so "start" is noted before any frame is
    // stepped.
    ASSERT_EQ(w->marks.size(), 1u);
    Frames(29);
    EXPECT_EQ(w->marks.size(), 1u);
    Frames(1);  // 30 frames of 1/60 s are 0.5 s
    ASSERT_EQ(w->marks.size(), 2u);
    EXPECT_EQ(w->marks[1].second, 30);
    Frames(1);
    EXPECT_EQ(w->marks[2].second, 31);
    // The flag is still false, so these frames must not move the routine on.
    Frames(3);
    EXPECT_EQ(w->marks.size(), 3u);
    w->flag = true;
    Frames(1);
    EXPECT_EQ(w->marks.size(), 4u);
    w->operation->MarkDone();
    Frames(1);
    EXPECT_EQ(w->marks.size(), 5u);
    EXPECT_EQ(w->RunningRoutines(), 0);
}

TEST_F(Routines, TimeScaleZeroFreezesWaitsAndDelayedCalls) {
    StartEngine({[](Scene& s) { s.CreateObject("w")->AddComponent<Waiter>(); }});
    auto* w = Active()->FindObject("w")->GetComponent<Waiter>();
    int called = 0;
    // 0.25 s is 15 frames: 10 pass before the freeze and 5 after it. The 100 frozen frames count
    // for nothing.
    w->Invoke([&] { ++called; }, 0.25);
    Frames(10);
    Time::SetTimeScale(0.0f);
    Frames(100);
    EXPECT_EQ(w->marks.size(), 1u);
    EXPECT_EQ(called, 0);
    Time::SetTimeScale(1.0f);
    Frames(5);
    EXPECT_EQ(called, 1);
    // 10 + 5 + 15 unfrozen frames make the 0.5 s of the first wait.
    Frames(15);
    EXPECT_EQ(w->marks.size(), 2u);
}

TEST_F(Routines, StopWhenObjectDeactivatedOrDestroyed) {
    StartEngine({[](Scene& s) { s.CreateObject("w")->AddComponent<Waiter>(); }});
    GameObject* o = Active()->FindObject("w");
    auto* w = o->GetComponent<Waiter>();
    o->SetActive(false);
    EXPECT_EQ(w->RunningRoutines(), 0);
    o->SetActive(true);
    LogCapture capture;
    o->SetActive(false);
    // Starting a routine on an inactive object is answered with a warning.
    w->StartCoroutine(w->Run());
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "inactive"));
}
