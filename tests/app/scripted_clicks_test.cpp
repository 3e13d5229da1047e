/*
 * Plays the game headless with button presses given as NAME@SECONDS and checks what they leave
 * behind: saved progress, coins, the time scale and the log. Each test queues its clicks, then Run
 * steps them and the engine together, frame by frame, noting when the menu and level scenes first
 * appear. Preferences and log capture belong to the fixture, so they outlive the engine and can be
 * read after Run returns.
 */
#include "app/scripted_clicks.h"
#include "content/build_list.h"
#include "engine/core/engine_loop.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/time/time.h"
#include "game/state/saved_keys.h"
#include "platform/ads/ad_service.h"
#include "tests/support/temp_prefs.h"

namespace {

// The headless run: the real build list from the boot scene, clicks pressed by game time.
class ScriptedRun : public ::testing::Test {
protected:
    // The ad service is global state, so it is cleared on both sides of a test to keep one run's
    // service out of the next.
    void SetUp() override { platform::SetAds(nullptr); }
    void TearDown() override { platform::SetAds(nullptr); }
    void Run(app::ScriptedClicks& clicks, int frames) {
        engine::Engine engine(content::BuildList());
        ASSERT_TRUE(engine.Start(0));
        for (int i = 0; i < frames; ++i) {
            // Clicks are stepped before the tick, so a press made here is in place when that frame
            // runs.
            clicks.Step();
            engine.Tick();
            levelSeen = levelSeen || engine.Scenes().ActiveBuildIndex() == 2;
            // Counted in frames of the fixed headless frame time.
            if (engine.Scenes().ActiveBuildIndex() == 1 && menuFrame < 0)
                menuFrame = i;
            if (engine.Scenes().ActiveBuildIndex() == 4 && levelFrame < 0)
                levelFrame = i;
        }
    }
    engine::TempPrefs mPrefs;
    engine::LogCapture mLog;
    // -1 means the scene was never active; once set, the frame number stays at the first sighting.
    int menuFrame = -1;
    int levelFrame = -1;
    bool levelSeen = false;
};

}  // namespace

TEST_F(ScriptedRun, LevelPickedByClicksIsStoredAndLoadedThreeAndAHalfSecondsAfterStart) {
    app::ScriptedClicks clicks;
    for (const char* spec : {"LevelSelect@2.5", "Level24@3", "Start@3.5"})
        ASSERT_TRUE(clicks.Add(spec));
    Run(clicks, 900);
    EXPECT_EQ(clicks.Pending(), 0);
    EXPECT_EQ(game::SavedGame::CurrentLevelNumber(), 4);
    EXPECT_EQ(game::SavedGame::CurrentLevelPosition(), 4);
    // The index counts from zero across scenes of ten levels, the first being scene 2: (4 - 2) *
    // 10 + 4 - 1 = 23 for Level24.
    EXPECT_EQ(game::SavedGame::CurrentLevelUnlocked(), 23);
    EXPECT_EQ(mLog.CountLevel(engine::LogLevel::Warning), 0);
    // The level's scene starts loading 3.5 s after the press and is shown once it is built.
    ASSERT_GE(menuFrame, 0);
    ASSERT_GE(levelFrame, 0);
    const double shownAfter = (levelFrame - menuFrame) / 60.0;
    // Click time plus loading delay is 7 s. The bounds of 6.95 s and 8.5 s are 417 and 510 frames
    // after the menu, leaving 1.5 s for building the scene.
    EXPECT_GE(shownAfter, 3.5 + 3.5 - 0.05);
    EXPECT_LT(shownAfter, 3.5 + 3.5 + 1.5);
}

TEST_F(ScriptedRun, RewardedVideoAddsFiveHundredCoins) {
    app::ScriptedClicks clicks;
    ASSERT_TRUE(clicks.Add("RewardedVideo@4"));
    Run(clicks, 900);
    EXPECT_EQ(game::SavedGame::GameScore(), 500);
}

TEST_F(ScriptedRun, AClickAfterAScriptedPauseStillFires) {
    app::ScriptedClicks clicks;
    for (const char* spec : {"LevelSelect@0.5", "Level1@1", "Start@1.5", "Pause@8", "Resume@9"})
        ASSERT_TRUE(clicks.Add(spec));
    // 780 frames are 13 s, enough to reach the level, pause at 8 and resume at 9.
    Run(clicks, 3 * 60 + 10 * 60);
    EXPECT_TRUE(levelSeen);
    EXPECT_EQ(clicks.Pending(), 0) << "the game's time stood still after the pause";
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_EQ(mLog.CountLevel(engine::LogLevel::Warning), 0);
}

TEST_F(ScriptedRun, MissingAndInactiveButtonsAreWarnedAbout) {
    app::ScriptedClicks clicks;
    // Add judges only the form of a spec; whether the button exists or can be pressed is found out
    // when the click is due.
    ASSERT_TRUE(clicks.Add("NoSuchButton@3"));
    ASSERT_TRUE(clicks.Add("Level5@3"));  // its panel is hidden
    EXPECT_FALSE(clicks.Add("Start"));
    EXPECT_FALSE(clicks.Add("Start@-1"));
    EXPECT_FALSE(clicks.Add("Start@soon"));
    EXPECT_FALSE(clicks.Add("@3"));
    Run(clicks, 480);
    EXPECT_TRUE(
        mLog.Contains(engine::LogLevel::Warning, "click on 'NoSuchButton' ignored: no button of that name"));
    EXPECT_TRUE(mLog.Contains(engine::LogLevel::Warning,
                              "click on 'Level5' ignored: the button is not interactable"));
    EXPECT_EQ(game::SavedGame::CurrentLevelUnlocked(), 0);
}
