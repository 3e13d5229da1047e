/*
 * Tests the race screen's countdown, its pause and resume, the scene loads behind its buttons, and
 * its sound and music switches. SetUp starts a four-scene build and runs one frame; the tests then
 * call the screen's methods directly or advance the engine frame by frame. Time scale, listener
 * state and saved keys live outside the scene, so they are checked across scene changes too. The
 * ui pointer belongs to the active scene and must be fetched again after each load or engine
 * restart.
 */
#include "game/race/game_ui.h"

#include <memory>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/time/time.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/state/saved_keys.h"
#include "tests/game/race/race_fixture.h"
#include "tests/game/race/race_screen_builder.h"

using namespace engine;

namespace {

// How often each build index has been built. It is global so the scene builders can count without
// capturing anything; as it outlives a single test, SetUp clears it before the engine starts.
int gBuilds[4];

class RaceFlow : public race_test::RaceFixture {
protected:
    void SetUp() override {
        race_test::RaceFixture::SetUp();
        for (int& b : gBuilds)
            b = 0;
        // The place in the list is the build index: 0, 2 and 3 are race screens, and 1 stands for
        // the menu with a single bare object. Each builder counts itself before it builds.
        StartEngine({
            [](Scene& s) { ++gBuilds[0], race_test::BuildRaceScreen(s); },
            [](Scene& s) { ++gBuilds[1], s.CreateObject("Menu"); },
            [](Scene& s) { ++gBuilds[2], race_test::BuildRaceScreen(s); },
            [](Scene& s) { ++gBuilds[3], race_test::BuildRaceScreen(s); },
        });
        Frames(1);
        ui = Active()->FindComponent<game::GameUI>();
    }
    Text* Countdown() { return ui->panels.gameStart.startTimeUI.Get(); }
    AudioSource* CountdownSource() { return Countdown()->GetGameObject()->GetComponent<AudioSource>(); }
    /// Runs until a scene other than the one at the start is active; false if none within the limit.
    bool RunUntilReplaced(int maxFrames = 600) {
        // Compares scene objects, not build indices, so a restart into the same index also counts
        // as a replacement.
        Scene* before = Active();
        return Eng().RunUntil([&] { return Active() != before; }, maxFrames);
    }
    game::GameUI* ui = nullptr;
};

}  // namespace

TEST_F(RaceFlow, TheCountdownTicksAtOneTwoThreeFourSecondsAndHidesAtFive) {
    // SetUp has already run a frame. A new engine puts the countdown back at its very beginning,
    // so the ticks fall on whole seconds.
    mEngine.reset();
    StartEngine({race_test::BuildRaceScreen});
    ui = Active()->FindComponent<game::GameUI>();
    struct Tick {
        double at;
        const char* text;
        const char* clip;
    };
    const Tick ticks[] = {
        {1, "3", "countDown"}, {2, "2", "countDown"}, {3, "1", "countDown"}, {4, "START", "countStart"}};
    const float frame = 1.0f / 64.0f;  // exact in binary, so ticks land on whole seconds
    double now = 0.0;
    for (const Tick& tick : ticks) {
        // Stops one frame before the tick. For the second tick, now is 1 + 1/64, so 2 - 1 - 1/64 -
        // 1/64 leaves 62 frames, and the single frame below lands exactly on 2 s.
        Seconds(tick.at - now - frame, frame);
        EXPECT_NE(Countdown()->GetText(), tick.text) << "before " << tick.at << " s";
        Eng().Tick(frame);
        now = tick.at;
        EXPECT_EQ(Countdown()->GetText(), tick.text) << tick.at << " s";
        // Each tick sets the size back to 200; the shrinking begins only with the frame after it.
        EXPECT_EQ(ui->startTimeFontSize, 200);
        ASSERT_TRUE(CountdownSource()->Clip());
        EXPECT_EQ(CountdownSource()->Clip()->Name(), tick.clip);
        EXPECT_TRUE(CountdownSource()->IsPlaying());
        Eng().Tick(frame);
        now += frame;
        EXPECT_LT(ui->startTimeFontSize, 200) << "it shrinks after the tick";
    }
    EXPECT_TRUE(ui->gameStarted);
    // Lands exactly on 5 s, where the text is still shown; it takes one more frame to hide it.
    Seconds(5.0 - now, frame);
    EXPECT_TRUE(Countdown()->GetGameObject()->ActiveSelf()) << "still shown at 5 s";
    Eng().Tick(frame);
    EXPECT_FALSE(Countdown()->GetGameObject()->ActiveSelf()) << "hidden right after 5 s";
}

TEST_F(RaceFlow, TheAuthoredTextShrinksTowardOneDuringTheFirstSecond) {
    Eng().Tick(0.25f);
    EXPECT_EQ(Countdown()->GetText(), "Ready");
    EXPECT_LT(ui->startTimeFontSize, 60);
    for (int i = 0; i < 200; ++i)
        ui->StartingGameTimer();  // dt is the last frame's; only the size moves
    // However many shrinking steps run, the size must not fall to 0 or below.
    EXPECT_GE(ui->startTimeFontSize, 1);
}

TEST_F(RaceFlow, PausingFreezesTheCountdownAndTheTicksGoOnAtOneSecondIntervalsAfterResuming) {
    Seconds(1.5, 0.25f);  // 1.5 s + the first frame: "3" shown
    ASSERT_EQ(Countdown()->GetText(), "3");
    // Read from the timer rather than worked out, because the frame run in SetUp is part of the
    // time gone.
    const float left = ui->startTimer;
    ui->PauseGame();
    // Longer than the rest of the whole countdown, so a timer that ran on during the pause could
    // not go unnoticed.
    Seconds(5.0, 0.25f);
    EXPECT_EQ(Countdown()->GetText(), "3");
    EXPECT_FLOAT_EQ(ui->startTimer, left);
    ui->ResumeGame();
    // Stops just short of the tick that is due. The last quarter second then brings "2", so the
    // pause neither used up nor refilled the time left.
    Seconds(left - 0.25, 0.25f);
    EXPECT_EQ(Countdown()->GetText(), "3");
    Eng().Tick(0.25f);
    EXPECT_EQ(Countdown()->GetText(), "2");
}

TEST_F(RaceFlow, AFrameLongerThanTheTimeLeftTicksInThatFrameWithoutSkipping) {
    mEngine.reset();
    StartEngine({race_test::BuildRaceScreen});
    ui = Active()->FindComponent<game::GameUI>();
    Seconds(0.75, 0.25f);
    ASSERT_FLOAT_EQ(ui->startTimer, 0.25f);
    // 0.3 s against the 0.25 s left. The extra 0.05 s is dropped: the timer starts over at a full
    // 1, not at 0.95, and the count goes down by one step only.
    Eng().Tick(0.3f);
    EXPECT_EQ(Countdown()->GetText(), "3");
    EXPECT_FLOAT_EQ(ui->startTimer, 1.0f) << "the timer stops at 0 and starts over at 1";
    EXPECT_EQ(ui->startCont, 2);
}

TEST_F(RaceFlow, PauseAndResumeSwitchPanelsTimeAndSound) {
    struct Case {
        int audioActive;
        float resumedVolume;
    };
    for (const Case c : {Case{0, 1.0f}, Case{1, 0.0f}}) {
        game::SavedGame::SetAudioActive(c.audioActive);
        // A volume that neither case ends with, so the value after resuming must have been set
        // from the saved choice.
        AudioListener::SetVolume(0.3f);
        ui->PauseGame();
        EXPECT_TRUE(ui->gamePaused);
        EXPECT_TRUE(AudioListener::Pause());
        EXPECT_TRUE(ui->panels.gamePuased.root->ActiveSelf());
        EXPECT_FALSE(ui->panels.gameStart.root->ActiveSelf());
        EXPECT_FLOAT_EQ(Time::TimeScale(), 0.0f);
        ui->ResumeGame();
        EXPECT_FALSE(ui->gamePaused);
        EXPECT_FALSE(AudioListener::Pause());
        EXPECT_FLOAT_EQ(AudioListener::Volume(), c.resumedVolume);
        EXPECT_FALSE(ui->panels.gamePuased.root->ActiveSelf());
        EXPECT_TRUE(ui->panels.gameStart.root->ActiveSelf());
        EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    }
}

TEST_F(RaceFlow, RestartFromPauseResumesSoundAndLoadsTheSameSceneOnceWhateverIsPressed) {
    // The second round goes on in the scene that the first one loaded, which is why ui is fetched
    // again at the end of the loop.
    for (int audioActive : {0, 1}) {
        game::SavedGame::SetAudioActive(audioActive);
        ui->PauseGame();
        ui->RestartGame();
        EXPECT_FALSE(AudioListener::Pause());
        EXPECT_FLOAT_EQ(AudioListener::Volume(), audioActive == 0 ? 1.0f : 0.0f);
        EXPECT_TRUE(ui->panels.gameStart.FadeBackGround->GetBool("FadeOut"));
        EXPECT_TRUE(ui->gameRest);
        EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
        // gameRest is set by now, so these four calls must change nothing. A pause that got
        // through would set the time scale to 0, and a next level would alter currentLevelNumber.
        ui->RestartGame();
        ui->NextLevel();
        ui->MainMenu();
        ui->PauseGame();
        EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f) << "every action does nothing once a load has begun";
        EXPECT_EQ(ui->currentLevelNumber, 0);
        // Between the two marks: after the loading panel appears at 1.5 s and before the load
        // starts at 1.9 s. The 0.2 s further down then passes the second mark.
        Seconds(1.8, 1.0f / 60.0f);
        EXPECT_EQ(ui->sceneLoadingOperation(), nullptr);
        EXPECT_TRUE(ui->panels.gameStart.loading->ActiveSelf()) << "the loading panel shows at 1.5 s";
        Seconds(0.2, 1.0f / 60.0f);
        EXPECT_NE(ui->sceneLoadingOperation(), nullptr) << "the load starts 1.9 s after the press";
        ASSERT_TRUE(RunUntilReplaced());
        EXPECT_EQ(Eng().Scenes().ActiveBuildIndex(), 0);
        // One build from SetUp and one for each round so far: 2 after the first round and 3 after
        // the second.
        EXPECT_EQ(gBuilds[0], 1 + 1 + audioActive) << "one load per press sequence";
        EXPECT_EQ(gBuilds[1] + gBuilds[2] + gBuilds[3], 0);
        Frames(1);
        ui = Active()->FindComponent<game::GameUI>();
        // The shared instance must have moved on to the new scene's screen and not still refer to
        // the replaced one.
        EXPECT_EQ(&game::GameUI::Instance(), ui);
        EXPECT_EQ(ui->startCont, 3) << "the new scene's countdown starts from 3";
    }
}

TEST_F(RaceFlow, LeavingFromPauseKeepsTheListenerPausedWhileTheMenuLoads) {
    ui->PauseGame();
    ui->MainMenu();
    // A second press must not start a second load; the build count at the end confirms it.
    ui->MainMenu();
    EXPECT_TRUE(AudioListener::Pause());
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    ASSERT_TRUE(RunUntilReplaced());
    EXPECT_EQ(Eng().Scenes().ActiveBuildIndex(), 1);
    // Still paused with the next scene active: that scene holds one plain object and nothing that
    // would release the listener. Leaving by the menu button differs here from a restart, which
    // lifts the pause at once.
    EXPECT_TRUE(AudioListener::Pause());
    EXPECT_EQ(gBuilds[1], 1);
}

TEST_F(RaceFlow, NextLevelLoadsTheSavedLevelSceneOnceAndLeavesTheVolumeAsTheFinishSetIt) {
    // The saved level number is used directly as the build index to load.
    game::SavedGame::SetCurrentLevelNumber(3);
    AudioListener::SetVolume(0.3f);
    ui->NextLevel();
    ui->NextLevel();
    ASSERT_TRUE(RunUntilReplaced());
    EXPECT_EQ(Eng().Scenes().ActiveBuildIndex(), 3);
    EXPECT_EQ(gBuilds[3], 1);
    // Loading the next level leaves the volume alone. It returns to 1 only with the pause and
    // resume in the new scene below.
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.3f);
    Frames(1);
    ui = Active()->FindComponent<game::GameUI>();
    ui->PauseGame();
    ui->ResumeGame();
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 1.0f);
}

TEST_F(RaceFlow, NextLevelToASceneOutsideTheBuildIsRefusedWithoutFadingOut) {
    // The build holds indices 0 to 3 only.
    game::SavedGame::SetCurrentLevelNumber(7);
    ui->NextLevel();
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "GameUI.NextLevel: build index 7 is not in the build"));
    // The refusal comes before gameRest is set. Had the flag been left on, the restart below would
    // be ignored and the player would be stuck.
    EXPECT_FALSE(ui->gameRest);
    EXPECT_FALSE(ui->panels.gameStart.FadeBackGround->GetBool("FadeOut"));
    ui->RestartGame();
    EXPECT_TRUE(ui->gameRest) << "the player can still choose another way out";
}

TEST_F(RaceFlow, TheSoundSwitchSilencesAtOnceAndTheVolumeComesBackOnlyAtResume) {
    Toggle* audio = ui->panels.gamePuased.audioToggle.Get();
    ui->PauseGame();
    // Changes the toggle without calling its listeners, so the direct call on the next line is the
    // only one that acts.
    audio->SetIsOnWithoutNotify(false);
    ui->DisableAudio(audio);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.0f);
    EXPECT_EQ(game::SavedGame::AudioActive(), 1);
    audio->SetIsOnWithoutNotify(true);
    ui->DisableAudio(audio);
    EXPECT_EQ(game::SavedGame::AudioActive(), 0);
    // Switching the sound on while paused only saves the choice; ResumeGame is what turns the
    // saved 0 into full volume.
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.0f);
    ui->ResumeGame();
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 1.0f);
}

TEST_F(RaceFlow, TheMusicSwitchMutesTheRaceMusicAndSavesTheChoice) {
    Toggle* music = ui->panels.gamePuased.musicToggle.Get();
    music->SetIsOnWithoutNotify(false);
    ui->DisableMusic(music);
    EXPECT_TRUE(ui->sounds.music->Mute());
    // Inverted like the sound key: 1 is saved when the music is off, 0 when it is on.
    EXPECT_EQ(game::SavedGame::MusicActive(), 1);
    music->SetIsOnWithoutNotify(true);
    ui->DisableMusic(music);
    EXPECT_FALSE(ui->sounds.music->Mute());
    EXPECT_EQ(game::SavedGame::MusicActive(), 0);
}

TEST_F(RaceFlow, TheSavedSoundAndMusicChoicesHoldFromTheRaceStart) {
    struct Case {
        int audioActive;
        int musicActive;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{1, 1}}) {
        SCOPED_TRACE("AudioActive " + std::to_string(c.audioActive) + ", MusicActive " +
                     std::to_string(c.musicActive));
        mEngine.reset();
        // The listener is engine-wide, so without this a volume of 0 from the round before could
        // pass for the result of this one.
        AudioListener::Reset();
        game::SavedGame::SetAudioActive(c.audioActive);
        game::SavedGame::SetMusicActive(c.musicActive);
        StartEngine({[](Scene& s) { race_test::BuildRaceScreen(s); }});
        Frames(1);
        ui = Active()->FindComponent<game::GameUI>();
        ASSERT_NE(ui, nullptr);
        EXPECT_FLOAT_EQ(AudioListener::Volume(), c.audioActive == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(ui->sounds.music->Mute(), c.musicActive != 0);
        // The switches show the opposite of the saved number: a saved 0 appears as on.
        EXPECT_EQ(ui->panels.gamePuased.audioToggle->IsOn(), c.audioActive == 0);
        EXPECT_EQ(ui->panels.gamePuased.musicToggle->IsOn(), c.musicActive == 0);
        // Shown as it is, the choice is not written again.
        EXPECT_EQ(game::SavedGame::AudioActive(), c.audioActive);
        EXPECT_EQ(game::SavedGame::MusicActive(), c.musicActive);
    }
}

TEST_F(RaceFlow, MissingReferencesStopTheActionWithAnErrorNamingThem) {
    // References are taken away one after another and not put back, so each later step runs with
    // the earlier ones still missing.
    ui->panels.gamePuased.root = nullptr;
    ui->PauseGame();
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "GameUI.PauseGame: panels.gamePuased.root is missing"));
    // The reference is checked before anything is switched, so a failed pause leaves the race
    // panel shown and time running.
    EXPECT_TRUE(ui->panels.gameStart.root->ActiveSelf());
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);

    ui->panels.gameStart.loadingBar = nullptr;
    ui->RestartGame();
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "panels.gameStart.loadingBar is missing"));
    // No load has begun, so the other actions are not locked out.
    EXPECT_FALSE(ui->gameRest);

    ui->sounds.music = nullptr;
    ui->DisableMusic(ui->panels.gamePuased.musicToggle.Get());
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "sounds.music is missing"));
    EXPECT_EQ(game::SavedGame::MusicActive(), 0);
    ui->DisableAudio(nullptr);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "GameUI.DisableAudio: the toggle is missing"));

    ui->panels.gameStart.startTimeUI = nullptr;
    // The countdown runs in every frame, so a missing text is reported each time: two frames give
    // at least two messages.
    Frames(2);
    EXPECT_GE(mLog.Count("panels.gameStart.startTimeUI is missing"), 2);
}

TEST_F(RaceFlow, TheRegisteredRaceScreenIsTheScenesAndADetachedOneStandsInWithoutIt) {
    EXPECT_EQ(&game::GameUI::Instance(), ui);
    mEngine.reset();
    // With no engine running, Instance still returns a usable object. It has no game object and a
    // countdown at its starting 3, and its actions end in a logged error.
    game::GameUI& detached = game::GameUI::Instance();
    EXPECT_EQ(detached.GetGameObject(), nullptr);
    EXPECT_EQ(detached.startCont, 3);
    detached.RestartGame();
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "GameUI.RestartGame"));
}
