/*
 * Plays the boot scene frame by frame at 60 frames per second and checks when it shows the loading
 * object, starts loading the next scene and lets that scene take over. Two waits come first, 1.5 s
 * and 0.4 s; then a bar fills while the load runs, and activation is allowed once the bar passes
 * the load's progress. The second scene holds nothing but a marker, so a finished switch shows as
 * active build index 1.
 */
#include "content/boot_scene.h"
#include "engine/prefs/preference_store.h"
#include "game/flow/open_loading_scenes.h"
#include "game/state/saved_keys.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

class BootSequence : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        // The preferences are set up before the start, because the boot scene writes to them as it
        // starts.
        engine::SetPrefsFile({});
        StartEngine({content::BuildBootScene, [](Scene& s) { s.CreateObject("menu marker"); }});
        boot = Active()->FindComponent<game::OpenLoadingScenes>();
        ASSERT_NE(boot, nullptr);
    }
    game::OpenLoadingScenes* boot = nullptr;
};

}  // namespace

TEST_F(BootSequence, WritesPreLoadFadesAndStartsTheMenuLoadAfterOnePointNineSeconds) {
    EXPECT_EQ(game::SavedGame::PreLoad(), 1);
    EXPECT_TRUE(boot->FadeBackGround->GetBool("FadeOut"));
    EXPECT_EQ(boot->text->GetText(), "Loading") << "the status text keeps what the scene gave it";
    Frames(89);
    EXPECT_FALSE(boot->loading->ActiveSelf());
    Frames(1);  // 1.5 s
    EXPECT_TRUE(boot->loading->ActiveSelf());
    Frames(23);
    EXPECT_EQ(boot->sceneLoadingOperation(), nullptr);
    Frames(1);  // 1.9 s
    ASSERT_NE(boot->sceneLoadingOperation(), nullptr);
    // The load begins with activation held back; the bar gives the permission later.
    EXPECT_FALSE(boot->sceneLoadingOperation()->AllowSceneActivation());
}

TEST_F(BootSequence, BarFillsAtHalfPerSecondAndAllowsActivationTheFrameItPassesTheProgress) {
    // 114 frames are 1.9 s, the frame in which the load starts.
    Frames(114);
    auto operation = boot->sceneLoadingOperation();
    ASSERT_NE(operation, nullptr);
    Ref<Image> bar = boot->loadingBar;
    float previous = bar->FillAmount();
    int frames = 0;
    while (!operation->AllowSceneActivation() && frames < 1000) {
        // Read before the frame, because the bar is compared with the progress as it stood when
        // its step ran.
        float progressBefore = operation->Progress();
        Frames(1);
        ++frames;
        // The reference turns false once the boot scene and its bar are gone, which can happen in
        // the very frame that allows activation.
        if (!bar)
            break;
        EXPECT_NEAR(bar->FillAmount() - previous, 0.5f / 60.0f, 1e-5) << "frame " << frames;
        EXPECT_EQ(operation->AllowSceneActivation(), bar->FillAmount() > progressBefore);
        previous = bar->FillAmount();
    }
    EXPECT_TRUE(operation->AllowSceneActivation());
    // The last fill seen lies at most one step, 0.5 / 60 = 0.0083, from the held progress of 0.9,
    // which the tolerance of 0.01 covers.
    EXPECT_NEAR(previous, 0.9f, 0.01f);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(Eng().Scenes().ActiveBuildIndex(), 1);
    EXPECT_TRUE(mLog.Contains("scene 1 active (scene1)"));
}

TEST_F(BootSequence, BarAlreadyFullAllowsActivationInTheFirstBarStep) {
    boot->loadingBar->SetFillAmount(1.0f);
    Frames(114);
    ASSERT_NE(boot->sceneLoadingOperation(), nullptr);
    EXPECT_FALSE(boot->sceneLoadingOperation()->AllowSceneActivation());
    // Held here because the boot object may be gone after the next frame.
    auto operation = boot->sceneLoadingOperation();
    Frames(1);
    EXPECT_TRUE(operation->AllowSceneActivation());
}

TEST_F(BootSequence, TimeScaleZeroFreezesTheWaitsAndTheBar) {
    // Frame 100 lies between the end of the first wait at 90 and the load at 114.
    Frames(100);  // inside the second wait
    Time::SetTimeScale(0.0f);
    Frames(500);
    EXPECT_EQ(boot->sceneLoadingOperation(), nullptr);
    Time::SetTimeScale(1.0f);
    // 100 + 14 = 114: the 500 frozen frames did not count towards the wait.
    Frames(14);
    ASSERT_NE(boot->sceneLoadingOperation(), nullptr);
    Frames(5);
    float fill = boot->loadingBar->FillAmount();
    Time::SetTimeScale(0.0f);
    Frames(200);
    EXPECT_FLOAT_EQ(boot->loadingBar->FillAmount(), fill);
    EXPECT_EQ(Eng().Scenes().ActiveBuildIndex(), 0);
    Time::SetTimeScale(1.0f);
    // Filling to 0.9 takes about 108 frames, so 300 leave ample room.
    Frames(300);
    EXPECT_EQ(Eng().Scenes().ActiveBuildIndex(), 1);
}
