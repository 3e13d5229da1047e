#include "content/service_overlays.h"
#include "engine/audio/audio_listener.h"
#include "game/menu/review_dialog.h"
#include "game/menu/rewarded_video_overlay.h"
#include "game/state/saved_keys.h"
#include "tests/game/menu/menu_fixture.h"

using game::SavedGame;

namespace {

class ServiceOverlays : public testing_support::MenuFixture {
protected:
    bool Shown(const char* name) {
        engine::GameObject* o = Active()->FindObject(name);
        return o && o->ActiveInHierarchy();
    }
    void StartVideo() {
        Open();
        Seconds(1.1);  // the service becomes ready
        Click("RewardedVideo");
        Frames(2);
    }
};

}  // namespace

TEST_F(ServiceOverlays, ClosingTheVideoEarlyIsASkipWithoutReward) {
    StartVideo();
    ASSERT_TRUE(Shown("RewardedVideoOverlay"));
    EXPECT_TRUE(engine::AudioListener::Pause());
    EXPECT_FALSE(Shown("AdClose"));  // the close button waits a few seconds
    EXPECT_EQ(Widget<engine::Text>("AdCountdown")->GetText(), "4");
    // The overlay covers the menu: a click on the start button under it starts nothing.
    Click("Start");
    EXPECT_FALSE(Menu()->startingGame);

    Seconds(2.0);
    ASSERT_TRUE(Shown("AdClose"));
    Click(content::overlay_buttons::AdClose);
    Frames(2);
    EXPECT_FALSE(Shown("RewardedVideoOverlay"));
    EXPECT_FALSE(engine::AudioListener::Pause());
    Seconds(4.0);
    EXPECT_EQ(SavedGame::GameScore(), 0);
    EXPECT_EQ(Menu()->gameScore, 0);
}

TEST_F(ServiceOverlays, AVideoWatchedToTheEndPaysFiveHundredAndGivesTheSoundBack) {
    engine::AudioListener::SetPause(false);
    StartVideo();
    ASSERT_TRUE(Shown("RewardedVideoOverlay"));
    Seconds(4.5);
    EXPECT_FALSE(Shown("RewardedVideoOverlay"));
    EXPECT_FALSE(engine::AudioListener::Pause());
    EXPECT_EQ(SavedGame::GameScore(), 500);
    // The keyboard's back key closes the next one early: a skip again.
    Seconds(1.1);
    Click("RewardedVideo");
    Seconds(2.5);
    mInput->PressKey(engine::KeyCode::Escape);
    Frames(1);
    mInput->ReleaseKey(engine::KeyCode::Escape);
    Seconds(4.0);
    EXPECT_EQ(SavedGame::GameScore(), 500);
}

TEST_F(ServiceOverlays, EitherReviewAnswerEndsTheFlowAtOnce) {
    for (const char* answer : {content::overlay_buttons::ReviewRate, content::overlay_buttons::ReviewLater}) {
        SCOPED_TRACE(answer);
        mEngine.reset();
        SetUp();
        Open();
        Click("Review");
        Seconds(0.5);  // the request is granted and the flow launched
        ASSERT_TRUE(Shown("ReviewDialog"));
        EXPECT_EQ(platform::LocalReviewFlowsOpen(), 1);
        EXPECT_TRUE(engine::AudioListener::Pause());
        EXPECT_GT(Menu()->RunningRoutines(), 0);
        Click(answer);
        Frames(2);
        EXPECT_EQ(platform::LocalReviewFlowsOpen(), 0);
        EXPECT_FALSE(Shown("ReviewDialog"));
        EXPECT_FALSE(engine::AudioListener::Pause());
        EXPECT_EQ(Menu()->RunningRoutines(), 0);  // long before the flow's own time is up
    }
}
