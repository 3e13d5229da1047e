#include <gtest/gtest.h>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_fixture.h"

// The lifecycle is the engine's: game code that tries to run a scene's phases, retire an object's
// behaviours or mark a behaviour started does not compile. These checks fail the build, not a test,
// if one of them becomes reachable.
namespace {

using engine::Behaviour;
using engine::GameObject;
using engine::Scene;

template <class T>
concept RunsScenePhases = requires(T& s) {
    s.RunUpdate();
}
|| requires(T& s) {
    s.RunPendingStarts();
}
|| requires(T& s) {
    s.RunLateUpdate();
}
|| requires(T& s) {
    s.Activate();
}
|| requires(T& s) {
    s.FlushDestroyed();
};
static_assert(!RunsScenePhases<Scene>);

template <class T>
concept DrivesObjectLifecycle = requires(T& o) {
    o.MarkPendingDestroy();
}
|| requires(T& o) {
    o.RetireBehaviours();
}
|| requires(T& o) {
    o.RefreshLifecycle();
}
|| requires(T& o) {
    o.SetTemplateFlag(true);
}
|| requires(T& o, std::unique_ptr<engine::Component> c) {
    o.AttachCloned(std::move(c));
};
static_assert(!DrivesObjectLifecycle<GameObject>);

template <class T>
concept WritesBehaviourLifecycle = requires(T& b) {
    b.mStarted = true;
}
|| requires(T& b) {
    b.mAwoken = true;
}
|| requires(T& b) {
    b.StepRoutines();
};
static_assert(!WritesBehaviourLifecycle<Behaviour>);
// The checks above name members that exist: what stays public is reachable the same way.
static_assert(requires(const Behaviour& b, GameObject& o) {
    b.Started();
    b.Awoken();
    o.PendingDestroy();
});

struct Counter : Behaviour {
    void Start() override { ++starts; }
    int starts = 0;
};

class LifecycleAccess : public testing_support::EngineFixture {};

// What game code may still do: read where a behaviour is in its lifecycle.
TEST_F(LifecycleAccess, GameCodeReadsTheLifecycleTheEngineKeeps) {
    Counter* counter = nullptr;
    StartEngine({[&](Scene& scene) { counter = scene.CreateObject("c")->AddComponent<Counter>(); }});
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(counter->Awoken());
    Frames(1);
    EXPECT_TRUE(counter->Started());
    EXPECT_EQ(counter->starts, 1);
}

}  // namespace
