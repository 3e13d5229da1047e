/*
 * Exercises the shared sequence that fades out, waits, shows a loading panel and loads a scene,
 * and the component that loads the menu when a saved key asks for it. A small owner component
 * stands in for the screens: it starts the sequence and calls its bar step every frame. The
 * running load can also be kept in a program-wide slot that outlives an engine, so the tests empty
 * that slot before they start one.
 */
#include "game/flow/fade_load_sequence.h"

#include "engine/prefs/preference_store.h"
#include "engine/ui/animator.h"
#include "game/flow/scenes_manager.h"
#include "game/state/saved_keys.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

/// A scene owner of a sequence, as the menu and the race screen are.
class Owner : public Behaviour {
public:
    Ref<Animator> fade;
    Ref<GameObject> panel;
    Ref<Image> bar;
    int target = 1;
    int failures = 0;
    game::FadeLoadVariant variant = game::kMenuFadeLoad;
    game::FadeLoadSequence sequence;
    bool Go() {
        // The callbacks capture this owner, and the sequence is its member, so they do not outlive
        // it. The target is passed as a function, to be asked for when it is needed.
        sequence.onFailed = [this] { ++failures; };
        return sequence.Begin(*this, variant, fade, panel, bar, [this] { return target; });
    }
    void Update() override { sequence.BarStep(); }
};

void BuildOwnerScene(Scene& s) {
    GameObject* o = s.CreateObject("owner");
    auto* owner = o->AddComponent<Owner>();
    owner->fade = s.CreateObject("fade")->AddComponent<Animator>();
    owner->panel = s.CreateObject("panel");
    owner->bar = owner->panel->AddComponent<Image>();
    owner->bar->SetFillAmount(0.0f);
    // Switched off last, once the bar has been added and emptied; the sequence is to show it.
    owner->panel->SetActive(false);
}

class FadeLoad : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        engine::SetPrefsFile({});
        // The slot is static, so a load left by an earlier test would still be in it.
        game::ScenesManager::ProgramWideOperation().reset();
        StartEngine({BuildOwnerScene, [](Scene& s) { s.CreateObject("target"); }});
        owner = Active()->FindComponent<Owner>();
    }
    Owner* owner = nullptr;
};

}  // namespace

TEST_F(FadeLoad, MenuVariantLoadsThreePointFiveSecondsAfterTheStartAndActivatesWhenLoaded) {
    owner->variant = game::kMenuFadeLoad;
    ASSERT_TRUE(owner->Go());
    EXPECT_FALSE(owner->Go()) << "a second start while one runs does nothing";
    // 209 frames stop one short of 3.5 s, which is 210 frames at 60 per second.
    Frames(209);
    EXPECT_EQ(owner->sequence.Operation(), nullptr);
    Frames(1);  // 3.5 s
    auto operation = owner->sequence.Operation();
    ASSERT_NE(operation, nullptr);
    // Unlike in the boot sequence, the bar does not hold activation back here.
    EXPECT_TRUE(operation->AllowSceneActivation());
    Eng().RunUntil([&] { return operation->IsDone(); }, 20);
    EXPECT_EQ(Eng().Scenes().ActiveBuildIndex(), 1);
}

TEST_F(FadeLoad, TargetOutsideTheBuildIsLoggedAndTheScreenComesBack) {
    owner->variant = game::kRaceFadeLoad;
    // The build holds scenes 0 and 1.
    owner->target = 9;
    ASSERT_TRUE(owner->Go());
    Frames(200);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "scene build index 9 is not in the build"));
    // A failed load tells the owner once and takes back both the fade and the panel, leaving the
    // current scene usable.
    EXPECT_EQ(owner->failures, 1);
    EXPECT_FALSE(owner->fade->GetBool("FadeOut"));
    EXPECT_FALSE(owner->panel->ActiveSelf());
    EXPECT_EQ(Eng().Scenes().ActiveBuildIndex(), 0);
    owner->target = 1;
    EXPECT_TRUE(owner->Go()) << "the player may try again";
}

TEST_F(FadeLoad, ScenesManagerLoadsTheMenuOnlyWhenTheHandOverKeyIsThere) {
    struct Case {
        bool withKey;
        bool expectLoad;
    };
    for (Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.withKey);
        // SetUp has already started an engine; it must go before the slot and the preferences are
        // replaced for this case.
        mEngine.reset();
        game::ScenesManager::ProgramWideOperation().reset();
        engine::SetPrefsFile({});
        if (c.withKey)
            engine::Prefs().SetInt(game::keys::MainMenu, 7);
        // The key is written before the start, so the component finds it in its first frame. Its
        // value 7 is no build index here, and the load still goes to scene 1.
        StartEngine({[](Scene& s) { s.CreateObject("loader")->AddComponent<game::ScenesManager>(); },
                     [](Scene& s) { s.CreateObject("menu"); }});
        Frames(29);
        EXPECT_EQ(game::ScenesManager::ProgramWideOperation(), nullptr);
        // Frames 30 and 31 bracket the half-second wait, after which the load has either begun or
        // been skipped.
        Frames(2);
        EXPECT_EQ(game::ScenesManager::ProgramWideOperation() != nullptr, c.expectLoad);
        // The key is gone in both cases, so one request cannot trigger a second load.
        EXPECT_FALSE(engine::Prefs().HasKey(game::keys::MainMenu));
        Frames(40);
        EXPECT_EQ(Eng().Scenes().ActiveBuildIndex(), c.expectLoad ? 1 : 0);
    }
}
