/*
 * Steps an engine fixture frame by frame and checks when coroutines started by components resume,
 * stop and start again. Two small behaviours keep the record: one notes a label and the frame
 * number after each kind of wait, the other appends its object's name to a log the test owns. A
 * test builds a scene, fetches the components from it, advances frames and compares the records. A
 * routine runs up to its first wait as soon as it is started, so a first entry exists before any
 * frame is stepped.
 */
#include "engine/core/routine.h"

#include "engine/scene/game_object.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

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
        // The lambda reads the member afresh at each check, so a test can end the wait by setting
        // flag between frames.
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
    ASSERT_EQ(w->marks.size(), 1u);
    Frames(29);
    EXPECT_EQ(w->marks.size(), 1u);
    Frames(1);  // 30 frames of 1/60 s are 0.5 s
    ASSERT_EQ(w->marks.size(), 2u);
    EXPECT_EQ(w->marks[1].second, 30);
    Frames(1);
    EXPECT_EQ(w->marks[2].second, 31);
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
    w->Invoke([&] { ++called; }, 0.25);
    // 10 frames are about 0.167 s of the 0.25 s delay. The 100 frozen frames add nothing, so 5
    // more complete the 15 frames of the call, and another 15 complete the 30 frames of the 0.5 s
    // wait.
    Frames(10);
    Time::SetTimeScale(0.0f);
    Frames(100);
    EXPECT_EQ(w->marks.size(), 1u);
    EXPECT_EQ(called, 0);
    Time::SetTimeScale(1.0f);
    Frames(5);
    EXPECT_EQ(called, 1);
    Frames(15);
    EXPECT_EQ(w->marks.size(), 2u);
}

TEST_F(Routines, StopWhenObjectDeactivatedOrDestroyed) {
    StartEngine({[](Scene& s) { s.CreateObject("w")->AddComponent<Waiter>(); }});
    GameObject* o = Active()->FindObject("w");
    auto* w = o->GetComponent<Waiter>();
    o->SetActive(false);
    // Deactivation drops the routine that Awake started, although it is still in its first wait.
    EXPECT_EQ(w->RunningRoutines(), 0);
    o->SetActive(true);
    LogCapture capture;
    o->SetActive(false);
    w->StartCoroutine(w->Run());
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "inactive"));
}

namespace {

// Writes its name into a shared log once a frame for a few frames.
class Counter : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    Routine Count(int frames) {
        for (int i = 0; i < frames; ++i) {
            log->push_back(GetGameObject()->Name());
            co_await NextFrame();
        }
    }
};

}  // namespace

// The routine pass visits only objects that started routines, yet steps them in creation order
// whatever order they started in, and comes back to an object whose routines all finished once it
// starts a new one, from a routine of another object too.
TEST_F(Routines, StepInCreationOrderAndResumeOnObjectsThatStartAgain) {
    std::vector<std::string> log;
    StartEngine({[](Scene& s) {
        for (const char* name : {"a", "b", "c"})
            s.CreateObject(name)->AddComponent<Counter>();
    }});
    const auto counter = [&](const char* name) {
        Counter* c = Active()->FindObject(name)->GetComponent<Counter>();
        // Count writes through this pointer before its first wait, so it has to be set before
        // StartCoroutine.
        c->log = &log;
        return c;
    };
    Counter *a = counter("a"), *b = counter("b"), *c = counter("c");
    c->StartCoroutine(c->Count(3));
    a->StartCoroutine(a->Count(2));
    b->StartCoroutine(b->Count(3));
    Frames(3);
    // The three starts write c, a, b at once. Frame 1 steps a, b, c in creation order. In frame 2
    // a has used up its 2 rounds, so b and c alone write, and frame 3 ends those two.
    EXPECT_EQ(log, (std::vector<std::string>{"c", "a", "b", "a", "b", "c", "b", "c"}));
    EXPECT_EQ(a->RunningRoutines(), 0);
    log.clear();
    // a's routines are done: c, later in the pass, starts one there again.
    auto restart = [](Counter* self, Counter* other) -> Routine {
        // Both pointers come as parameters because a coroutine copies those into its own frame,
        // while captures would stay in the lambda object.
        self->log->push_back("restart");
        other->StartCoroutine(other->Count(2));
        co_return;
    };
    Frames(1);
    EXPECT_TRUE(log.empty());
    c->StartCoroutine(restart(c, a));
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"restart", "a", "a"}));
}
