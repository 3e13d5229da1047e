/*
 * Drives the main menu in a running engine and checks what its Start, rewarded-video and review
 * buttons lead to. The tests open the menu, click widgets by name, let frames or seconds pass, and
 * then read the saved values, the log and the active scene. Order matters: a saved level has to be
 * set before Start is clicked, and the advert service needs about a second before it can show a
 * video. Scene 1 is the menu and the level scenes begin at 2.
 */
#include "engine/time/time.h"
#include "game/state/saved_keys.h"
#include "tests/game/menu/menu_fixture.h"

using game::SavedGame;
using platform::ShowResult;

namespace {

class GameStart : public testing_support::MenuFixture {
protected:
    // Counts the log lines about a Level scene becoming active, so a second load shows up even
    // when it ends in the same scene.
    int Loads() { return mLog.Count("active (Level"); }
};

}  // namespace

TEST_F(GameStart, StartPressedTwiceFadesAndLoadsOnceThreeAndAHalfSecondsLater) {
    SavedGame::SetCurrentLevelNumber(3);
    Open();
    game::MainMenu* menu = Menu();
    Click("Start");
    EXPECT_TRUE(menu->startingGame);
    EXPECT_TRUE(menu->FadeBackGround->GetBool("FadeOut"));
    double pressed = engine::Time::Now() - 1.0 / 60.0;  // released (clicked) in the last frame
    // This direct call and the click one second later both come on top of the first click. The
    // load count of 1 at the end shows that neither started another load.
    menu->BeforeStartGame();
    Seconds(1.0);
    Click("Start");
    int frames = 0;
    // The cap of 600 frames ends the loop if no load begins, and the assertion below then reports
    // it.
    while (!menu->sceneLoadingOperation() && frames++ < 600) {
        double since = engine::Time::Now() - pressed;
        // Leaves out one and a half frames on either side of 2.5 s, where the switch may fall on
        // either frame. At 2.47 s the loading sign must be hidden, at 2.53 s shown, and 2.50 s is
        // not judged.
        if (since < 2.5 - 1.5 / 60.0 || since > 2.5 + 1.5 / 60.0) {
            EXPECT_EQ(menu->menuGUI.loading->ActiveSelf(), since > 2.5) << since;
        }
        Frames(1);
    }
    ASSERT_NE(menu->sceneLoadingOperation(), nullptr);
    EXPECT_NEAR(engine::Time::Now() - pressed, 3.5, 1.5 / 60.0);
    ASSERT_TRUE(mEngine->RunUntil([this] { return ActiveIndex() == 3; }, 60));
    // Gives a second load, had one been queued, time to reach the log before the count is read.
    Seconds(5.0);
    EXPECT_EQ(Loads(), 1);
    EXPECT_EQ(ActiveIndex(), 3);
}

TEST_F(GameStart, WithNoLevelChosenTheStartPlaysTheFirstLevel) {
    Open();
    ASSERT_EQ(SavedGame::CurrentLevelNumber(), 0);
    Click("Start");
    ASSERT_TRUE(mEngine->RunUntil([this] { return ActiveIndex() == 2; }, 600));
    EXPECT_EQ(SavedGame::CurrentLevelNumber(), 2);
    EXPECT_EQ(SavedGame::CurrentLevelPosition(), 1) << "the first start position of the first scene";
    EXPECT_EQ(Loads(), 1);
}

TEST_F(GameStart, ClicksWhileTheScreenFadesToTheRaceReachNoButton) {
    SavedGame::SetCurrentLevelNumber(3);
    Open();
    Click("Start");
    // The level list's button lies under the fade: its click must not open the list, nor may a
    // level picked there replace the race being loaded.
    Seconds(0.5);
    Click("LevelSelect");
    Seconds(1.0);
    EXPECT_FALSE(Menu()->menuPanels.LeagueSelectLevel->ActiveSelf()) << "the level list stayed closed";
    EXPECT_TRUE(Menu()->menuPanels.MainMenu->ActiveSelf());
    // Waits for any scene other than the menu, so a wrong level fails the next check instead of
    // running out the wait.
    ASSERT_TRUE(mEngine->RunUntil([this] { return ActiveIndex() != 1; }, 600));
    EXPECT_EQ(ActiveIndex(), 3);
    EXPECT_EQ(SavedGame::CurrentLevelNumber(), 3);
}

TEST_F(GameStart, ALevelOutsideTheBuildIsLoggedAndTheStartCanBeTriedAgain) {
    Open();
    SavedGame::SetCurrentLevelNumber(40);  // chosen in this session: the start-up did not see it
    Click("Start");
    // Just past the 3.5 s at which a start loads its scene, so the failure has been reported by
    // now.
    Seconds(3.6);
    EXPECT_TRUE(mLog.Contains(engine::LogLevel::Error, "scene build index 40 is not in the build"));
    // Both the flag and the fade must be undone, or the second click on Start would be ignored or
    // stay hidden under the fade.
    EXPECT_FALSE(Menu()->startingGame);
    EXPECT_FALSE(Menu()->FadeBackGround->GetBool("FadeOut"));
    SavedGame::SetCurrentLevelNumber(2);
    Click("Start");
    ASSERT_TRUE(mEngine->RunUntil([this] { return ActiveIndex() == 2; }, 300));
}

TEST_F(GameStart, RewardedVideoPaysOnlyWhenWatchedToTheEnd) {
    struct Case {
        ShowResult outcome;
        int coins;
    };
    for (Case c :
         {Case{ShowResult::Finished, 500}, Case{ShowResult::Skipped, 0}, Case{ShowResult::Failed, 0}}) {
        // Every case rebuilds the fixture within one test. The old engine goes first and the store
        // is emptied, so the 500 coins of the first case don't count towards the next.
        mEngine.reset();
        engine::Prefs().DeleteAll();
        SetUp();
        Open();
        mAds->SetOutcome(c.outcome);
        Seconds(1.1);  // the service becomes ready
        Click("RewardedVideo");
        engine::Time::SetTimeScale(0.0f);  // as a real advert pauses the game
        Seconds(5.0);
        EXPECT_EQ(SavedGame::GameScore(), c.coins) << static_cast<int>(c.outcome);
        EXPECT_EQ(Menu()->gameScore, c.coins);
        // The end of the video must set the time scale back to 1, whatever the outcome was.
        EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
        // The score label is read one frame after the score itself.
        Frames(1);
        EXPECT_EQ(Menu()->menuGUI.GameScore->GetText(), std::to_string(c.coins));
    }
}

TEST_F(GameStart, RewardedVideoNotReadyIsLoggedAndTwoFinishedReportsAddAThousand) {
    Open();
    // Clicked straight after opening, without the 1.1 s wait the other video tests use.
    Click("RewardedVideo");
    EXPECT_TRUE(mLog.Contains("Rewarded video is not ready at the moment! Please try again later!"));
    EXPECT_EQ(mAds->ShowCount(), 0);
    SavedGame::SetGameScore(250);
    Menu()->OnAdFinished("rewardedVideo", ShowResult::Finished);
    Menu()->OnAdFinished("anything", ShowResult::Finished);  // the placement is not examined
    // 250 saved + 500 + 500 = 1250: each report pays on top of the stored score.
    EXPECT_EQ(SavedGame::GameScore(), 1250);
    EXPECT_EQ(Menu()->gameScore, 1250);
    Menu()->OnAdFinished("rewardedVideo", static_cast<ShowResult>(7));
    EXPECT_EQ(SavedGame::GameScore(), 1250);
}

TEST_F(GameStart, TheMenuStopsListeningWhenItsSceneGoes) {
    Open();
    Seconds(1.1);
    Click("RewardedVideo");
    mEngine->Scenes().LoadScene(2);
    Seconds(5.0);  // the video finishes with no menu left to pay
    EXPECT_EQ(SavedGame::GameScore(), 0);
}

TEST_F(GameStart, ReviewLaunchesOnlyAfterAGrantedRequestAndCanBeAskedAgain) {
    Open();
    Click("Review");
    Seconds(3.0);
    EXPECT_EQ(platform::LocalReviewCounters().launches, 1);
    // The review's routine has to end by itself rather than stay waiting after the launch.
    EXPECT_EQ(Menu()->RunningRoutines(), 0);

    platform::LocalReview().requestError = platform::ReviewError::ServiceUnavailable;
    mLog.Clear();
    Click("Review");
    Seconds(3.0);
    EXPECT_EQ(platform::LocalReviewCounters().requests, 2);
    EXPECT_EQ(platform::LocalReviewCounters().launches, 1);
    // Each click creates its own manager, so a failed request leaves nothing for the next one to
    // reuse.
    EXPECT_EQ(platform::LocalReviewCounters().managersCreated, 2);
    EXPECT_EQ(mLog.Entries().size(), 0u);
}
