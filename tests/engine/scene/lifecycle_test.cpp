/*
 * Checks in which order and in which frame the engine calls the handlers of a behaviour. Recorder
 * components append their tag and the handler's name to one global list; a test builds a scene,
 * changes something, ticks a frame and compares the list with the calls it expects. Tests often
 * clear the list between steps, so that a comparison covers a single step. The later tests cover
 * destruction, scene change, copying and changes made inside a handler.
 */
#include <string>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

// Shared by the recorders of a scene, so that it shows one order of calls across objects. It
// outlives a test, hence the clearing in SetUp.
std::vector<std::string> gCalls;

class Recorder : public Behaviour {
public:
    std::string tag = "r";
    Ref<GameObject> partner;
    void Awake() override { gCalls.push_back(tag + ".Awake"); }
    void OnEnable() override { gCalls.push_back(tag + ".OnEnable"); }
    void Start() override { gCalls.push_back(tag + ".Start"); }
    void FixedUpdate() override { gCalls.push_back(tag + ".FixedUpdate"); }
    void Update() override { gCalls.push_back(tag + ".Update"); }
    void LateUpdate() override { gCalls.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { gCalls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { gCalls.push_back(tag + ".OnDestroy"); }
    void OnApplicationQuit() override { gCalls.push_back(tag + ".Quit"); }
};

class Lifecycle : public testing_support::EngineFixture {
protected:
    void SetUp() override { gCalls.clear(); }
    int CountOf(const std::string& s) { return int(std::count(gCalls.begin(), gCalls.end(), s)); }
};

}  // namespace

TEST_F(Lifecycle, HandlersRunInFrameOrder) {
    StartEngine({[](Scene& s) { s.CreateObject("a")->AddComponent<Recorder>(); }});
    // Awake and OnEnable run while the engine starts the scene; Start waits for the first frame.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    gCalls.clear();
    Eng().Tick(0.02f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
    gCalls.clear();
    mEngine->Shutdown();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Quit", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(Lifecycle, FixedStepsFollowScaledTime) {
    StartEngine({[](Scene& s) { s.CreateObject("a")->AddComponent<Recorder>(); }});
    Eng().Tick(0.1f);  // five fixed steps of 0.02 s
    EXPECT_EQ(CountOf("r.FixedUpdate"), 5);
    gCalls.clear();
    // A scale of zero stops the fixed steps and makes DeltaTime zero, but frames go on: Update
    // still runs.
    Time::SetTimeScale(0.0f);
    Eng().Tick(0.1f);
    EXPECT_EQ(CountOf("r.FixedUpdate"), 0);
    EXPECT_EQ(CountOf("r.Update"), 1);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
    Time::SetTimeScale(1.0f);
    Eng().Tick(5.0f);  // a long frame is capped
    EXPECT_NEAR(Time::DeltaTime(), 1.0f / 3, 1e-6);
}

TEST_F(Lifecycle, InactiveObjectsWakeWhenActivated) {
    StartEngine({[](Scene& s) {
        GameObject* parent = s.CreateObject("parent");
        // Switched off before the child gets its recorder, so not even Awake runs until the parent
        // is activated.
        parent->SetActive(false);
        s.CreateObject("child", parent)->AddComponent<Recorder>();
    }});
    EXPECT_TRUE(gCalls.empty());
    GameObject* parent = Active()->FindObject("parent");
    // Find passes over inactive objects, while FindObject has just returned the inactive parent.
    EXPECT_EQ(Active()->Find("child"), nullptr);
    parent->SetActive(true);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    parent->SetActive(false);
    EXPECT_EQ(gCalls.back(), "r.OnDisable");
}

TEST_F(Lifecycle, DestroyIsDeferredAndHandlesReadAbsentAtOnce) {
    StartEngine({[](Scene& s) {
        GameObject* root = s.CreateObject("root");
        s.CreateObject("child", root)->AddComponent<Recorder>();
    }});
    GameObject* root = Active()->FindObject("root");
    Ref<GameObject> rootRef(root);
    Ref<Recorder> childRef(Active()->FindObject("child")->GetComponent<Recorder>());
    Destroy(root);
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childRef);
    // The handles already read absent, but the component lives until the end of the frame, when
    // OnDestroy runs. It gets no Update in that last frame.
    EXPECT_EQ(CountOf("r.OnDestroy"), 0);
    Eng().Tick();
    EXPECT_EQ(CountOf("r.OnDestroy"), 1);
    EXPECT_EQ(CountOf("r.Update"), 0);
    EXPECT_EQ(Active()->FindObject("child"), nullptr);
}

namespace {
// Destroys a component of another object from its own OnDestroy, while the frame's end frees.
class TakesAlong : public Behaviour {
public:
    Ref<Recorder> victim;
    // Runs while the engine is removing objects, so a new destroy request arrives during that work
    // and has to be handled in the same pass.
    void OnDestroy() override { Destroy(victim.Get()); }
};
}  // namespace

TEST_F(Lifecycle, ComponentsDestroyedAloneLeaveAtTheFrameEndAlsoWhenObjectsGoToo) {
    StartEngine({[](Scene& s) {
        s.CreateObject("kept")->AddComponent<Recorder>()->tag = "k";
        s.CreateObject("other")->AddComponent<Recorder>()->tag = "o";
        s.CreateObject("doomed")->AddComponent<TakesAlong>();
    }});
    GameObject* kept = Active()->FindObject("kept");
    GameObject* other = Active()->FindObject("other");
    Active()->FindObject("doomed")->GetComponent<TakesAlong>()->victim = other->GetComponent<Recorder>();
    // Kept as a count to subtract from, so the test doesn't depend on what components an object
    // has by itself.
    const std::size_t keptComponents = kept->Components().size();
    // Only a whole object goes: its OnDestroy destroys a component of another object, which
    // leaves in the same frame end.
    Destroy(Active()->FindObject("doomed"));
    Eng().Tick();
    EXPECT_EQ(Active()->FindObject("doomed"), nullptr);
    EXPECT_EQ(other->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(CountOf("o.OnDestroy"), 1);
    // A component alone and an object in one frame.
    Destroy(kept->GetComponent<Recorder>());
    Destroy(other);
    Eng().Tick();
    EXPECT_EQ(kept->Components().size(), keptComponents - 1);
    EXPECT_EQ(CountOf("k.OnDestroy"), 1);
    EXPECT_EQ(Active()->FindObject("other"), nullptr);
}

TEST_F(Lifecycle, HandleToObjectOfUnloadedSceneReadsAbsent) {
    StartEngine({[](Scene& s) { s.CreateObject("a")->AddComponent<Recorder>(); },
                 [](Scene& s) { s.CreateObject("b"); }});
    Ref<Recorder> old(Active()->FindObject("a")->GetComponent<Recorder>());
    ASSERT_TRUE(old);
    // Loading is a request: the old scene stays, with its handles valid, until the next frame
    // ends.
    ASSERT_TRUE(Eng().Scenes().LoadScene(1));
    EXPECT_TRUE(old);  // replaced at the end of the frame
    Eng().Tick();
    EXPECT_FALSE(old);
    EXPECT_EQ(Eng().Scenes().ActiveBuildIndex(), 1);
    EXPECT_TRUE(mLog.Contains("scene 1 active (scene1)"));
}

TEST_F(Lifecycle, InstantiateCopiesTreeAndRemapsInnerHandles) {
    StartEngine({[](Scene& s) {
        GameObject* outside = s.CreateObject("outside");
        GameObject* tpl = s.CreateTemplate("car");
        GameObject* wheel = s.CreateObject("wheel", tpl);
        wheel->GetTransform()->SetLocalPosition({1, 0, 0});
        auto* r = tpl->AddComponent<Recorder>();
        r->tag = "car";
        // Points inside the tree that is copied, so the copy's handle must lead to the copied
        // wheel. The wheel's own handle leads outside the tree and must keep its target.
        r->partner = wheel;
        auto* w = wheel->AddComponent<Recorder>();
        w->tag = "wheel";
        w->partner = outside;
    }});
    EXPECT_TRUE(gCalls.empty()) << "templates never run";
    GameObject* tpl = Active()->FindObject("car");
    GameObject* copy = Instantiate(tpl, {10, 0, 0}, EulerToQuat({0, 90, 0}));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(gCalls,
              (std::vector<std::string>{"car.Awake", "car.OnEnable", "wheel.Awake", "wheel.OnEnable"}));
    auto* carRec = copy->GetComponent<Recorder>();
    GameObject* copiedWheel = copy->GetTransform()->Find("wheel")->GetGameObject();
    EXPECT_EQ(carRec->partner.Get(), copiedWheel) << "inner handle remapped into the copy";
    EXPECT_EQ(copiedWheel->GetComponent<Recorder>()->partner.Get(), Active()->FindObject("outside"));
    // The template's own handle must not be moved over to the copy.
    EXPECT_EQ(tpl->GetComponent<Recorder>()->partner.Get(),
              tpl->GetTransform()->Find("wheel")->GetGameObject());
    // The local offset (1, 0, 0) turns into (0, 0, -1), and the position (10, 0, 0) is added,
    // which gives (10, 0, -1).
    glm::vec3 wheelPos = copiedWheel->GetTransform()->Position();
    EXPECT_NEAR(wheelPos.x, 10.0f, 1e-5);
    EXPECT_NEAR(wheelPos.z, -1.0f, 1e-5);  // +x turned 90 degrees about y points to -z
}

// The live behaviour list and the activity of objects are kept between frames; every kind of
// change must still show in the next phase, exactly as if both were gathered afresh.
TEST_F(Lifecycle, KeptListsFollowEveryStructureChange) {
    StartEngine({[](Scene& s) {
        GameObject* off = s.CreateObject("off");
        off->SetActive(false);
        s.CreateObject("a")->AddComponent<Recorder>()->tag = "a";
        s.CreateObject("b")->AddComponent<Recorder>()->tag = "b";
    }});
    Eng().Tick(0.02f);
    GameObject* a = Active()->FindObject("a");
    GameObject* b = Active()->FindObject("b");
    GameObject* off = Active()->FindObject("off");
    // Makes one change between frames, then runs a frame and returns its Update calls. The list is
    // cleared after the change, so handlers run by the change itself don't count. The steps below
    // build on each other and can't be reordered.
    auto updatesAfter = [&](const std::function<void()>& change) {
        change();
        gCalls.clear();
        Eng().Tick(0.01f);  // no fixed step: only Update and LateUpdate
        std::vector<std::string> updates;
        for (const std::string& c : gCalls) {
            if (c.ends_with(".Update"))
                updates.push_back(c);
        }
        return updates;
    };
    using Calls = std::vector<std::string>;
    EXPECT_EQ(updatesAfter([] {}), (Calls{"a.Update", "b.Update"}));
    // The recorder of a stays enabled, but its object now has an inactive parent, and that
    // silences it.
    EXPECT_EQ(updatesAfter([&] { a->GetTransform()->SetParent(off->GetTransform()); }), (Calls{"b.Update"}));
    EXPECT_FALSE(a->ActiveInHierarchy());
    EXPECT_EQ(Active()->FindComponents<Recorder>().size(), 1u);
    EXPECT_EQ(Active()->FindComponents<Recorder>(true).size(), 2u);
    EXPECT_EQ(Active()->FindComponent<Recorder>(), b->GetComponent<Recorder>());
    EXPECT_EQ(updatesAfter([&] { off->SetActive(true); }), (Calls{"a.Update", "b.Update"}));
    EXPECT_EQ(updatesAfter([&] { b->GetComponent<Recorder>()->SetEnabled(false); }), (Calls{"a.Update"}));
    // The first recorder of b stays disabled while the new one runs, so components of one object
    // are switched independently.
    EXPECT_EQ(updatesAfter([&] { b->AddComponent<Recorder>()->tag = "b2"; }),
              (Calls{"a.Update", "b2.Update"}));
    EXPECT_EQ(updatesAfter([&] { Destroy(a->GetComponent<Recorder>()); }), (Calls{"b2.Update"}));
    // Here a leaves its parent before the parent is switched off, so it stays active. It has no
    // recorder any more, so the calls don't change.
    EXPECT_EQ(updatesAfter([&] {
                  a->GetTransform()->SetParent(nullptr);
                  off->SetActive(false);
              }),
              (Calls{"b2.Update"}));
    EXPECT_TRUE(a->ActiveInHierarchy());
    EXPECT_EQ(Active()->FindComponents<Recorder>(true).size(), 2u) << "b's two; the destroyed one is gone";
    // The copy takes over both recorders with their enabled state: the disabled one stays silent,
    // and b2 is heard twice.
    EXPECT_EQ(updatesAfter([&] { Instantiate(b); }), (Calls{"b2.Update", "b2.Update"}));
}

// A handler that changes the structure in the middle of a phase: the phase goes on over the
// list it started with, and the change shows from the next phase on.
class Toggler : public Behaviour {
public:
    Ref<GameObject> target;
    // Flips the target's own active flag once a frame, in the middle of the Update phase.
    void Update() override {
        gCalls.push_back("t.Update");
        if (GameObject* t = target.Get())
            t->SetActive(!t->ActiveSelf());
    }
    void LateUpdate() override { gCalls.push_back("t.LateUpdate"); }
};

TEST_F(Lifecycle, ChangesWithinAPhaseShowInTheNextPhase) {
    StartEngine({[](Scene& s) {
        // Created before r, so the toggler's Update comes first and can still affect r within the
        // same phase.
        auto* toggler = s.CreateObject("t")->AddComponent<Toggler>();
        GameObject* r = s.CreateObject("r");
        r->AddComponent<Recorder>();
        toggler->target = r;
    }});
    Eng().Tick(0.02f);  // t's Update turns r off: r's Update and LateUpdate are skipped
    gCalls.clear();
    Eng().Tick(0.01f);  // back on in Update: r wakes, misses this Update, runs LateUpdate
    // Neither Awake nor Start appears: both have run by the end of the first frame and aren't
    // repeated when r is activated again.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"t.Update", "r.OnEnable", "t.LateUpdate", "r.LateUpdate"}));
    gCalls.clear();
    Eng().Tick(0.01f);  // a fixed step first, then off again
    // The two frames of 0.01 s add up to one fixed step of 0.02 s. At that point r is still
    // active, as it is switched off later, in Update.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.FixedUpdate", "t.Update", "r.OnDisable", "t.LateUpdate"}));
}
