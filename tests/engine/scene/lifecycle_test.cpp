#include <string>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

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
        parent->SetActive(false);
        s.CreateObject("child", parent)->AddComponent<Recorder>();
    }});
    EXPECT_TRUE(gCalls.empty());
    GameObject* parent = Active()->FindObject("parent");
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
    EXPECT_EQ(CountOf("r.OnDestroy"), 0);
    Eng().Tick();
    EXPECT_EQ(CountOf("r.OnDestroy"), 1);
    EXPECT_EQ(CountOf("r.Update"), 0);
    EXPECT_EQ(Active()->FindObject("child"), nullptr);
}

TEST_F(Lifecycle, HandleToObjectOfUnloadedSceneReadsAbsent) {
    StartEngine({[](Scene& s) { s.CreateObject("a")->AddComponent<Recorder>(); },
                 [](Scene& s) { s.CreateObject("b"); }});
    Ref<Recorder> old(Active()->FindObject("a")->GetComponent<Recorder>());
    ASSERT_TRUE(old);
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
    EXPECT_EQ(tpl->GetComponent<Recorder>()->partner.Get(),
              tpl->GetTransform()->Find("wheel")->GetGameObject());
    glm::vec3 wheelPos = copiedWheel->GetTransform()->Position();
    EXPECT_NEAR(wheelPos.x, 10.0f, 1e-5);
    EXPECT_NEAR(wheelPos.z, -1.0f, 1e-5);  // +x turned 90 degrees about y points to -z
}
