/*
 * Runs the end of a race in a small scene built in code and checks the saved progress, the clock,
 * the vehicle, the sound and the error paths. Open saves the progress keys, starts the engine with
 * the finish scene at build index 0 and finds the finish panel; the tests then call
 * FinishPanelOpen directly and read the keys back. The scene list ends at index 5, which decides
 * whether there is a next level to go to. The panel pointer belongs to the running engine, so each
 * Open fetches it anew.
 */
#include "game/race/finish_panel.h"

#include <climits>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/preference_store.h"
#include "game/race/car_select_and_create.h"
#include "game/race/game_ui.h"
#include "game/state/saved_keys.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"
#include "tests/game/race/race_fixture.h"
#include "tests/game/race/race_screen_builder.h"
#include "tests/support/physics_builders.h"
#include "tests/support/temp_prefs.h"

using namespace engine;

namespace {

// Parts to leave out. Without the vehicle no car is built; without the panel the object still
// exists and only the finish panel's reference to it is null.
struct FinishScene {
    bool vehicle = true;
    bool panel = true;
};

void BuildFinishScene(Scene& s, FinishScene config) {
    race_test::BuildRaceScreen(s);
    auto* setup = s.CreateObject("CarSelectAndCreate")->AddComponent<game::CarSelectAndCreate>();
    race_test::AddRaceTexts(s, *setup);
    auto* finish = s.CreateObject("FinishPanel")->AddComponent<game::FinishPanel>();
    // Created in either case because the next-level button is its child; only the reference on the
    // next line depends on the configuration.
    GameObject* panel = s.CreateObject("FinishPanel1");
    finish->FinishPanel1 = config.panel ? panel : nullptr;
    finish->FinisNextLevelButton = s.CreateObject("NextLevel", panel);
    // Hidden from the start, so finding it active later shows that the finish opened it.
    panel->SetActive(false);
    s.CreateObject("DrivingControls")->AddComponent<platform::DrivingControls>();
    testing_support::StaticBox(s, "Ground", {0, -0.5f, 0}, {40, 1, 40});
    if (config.vehicle) {
        GameObject* car = testing_support::DynamicBox(s, "Car", {0, 0.5f, 0}, {1.8f, 0.8f, 4.0f}, 1200.0f);
        auto* sound = s.CreateObject("Engine Sound", car)->AddComponent<AudioSource>();
        // The source does not start by itself, so a playing sound was started by other code. Since
        // it loops, it does not run out either: silence after the finish means it was stopped.
        sound->playOnAwake = false;
        sound->loop = true;
        sound->SetClip(std::make_shared<AudioClip>("Engine", 1.0f));
        car->AddComponent<platform::VehicleController>()->engineSound = sound;
    }
}

// The three saved progress keys: the build index of the level's scene, the position within that
// scene, and the count of unlocked levels.
struct Progress {
    int scene, position, unlocked;
};

class Finish : public race_test::RaceFixture {
protected:
    // The keys are saved before the engine starts, so components that read them at their start
    // already see this progress.
    void Open(Progress progress, FinishScene config = {}) {
        game::SavedGame::SetCurrentLevelNumber(progress.scene);
        game::SavedGame::SetCurrentLevelPosition(progress.position);
        game::SavedGame::SetCurrentLevelUnlocked(progress.unlocked);
        // Level scenes up to build index 5 are in the build.
        std::vector<Builder> builders = {[config](Scene& s) { BuildFinishScene(s, config); }};
        // Starts at 1 because the finish scene holds index 0. These scenes only have to exist, so
        // that their indices count as part of the build.
        for (int i = 1; i <= 5; ++i)
            builders.push_back([](Scene& s) { s.CreateObject("level"); });
        StartEngine(builders);
        Frames(2);
        finish = Active()->FindComponent<game::FinishPanel>();
    }
    Progress Saved() {
        return {game::SavedGame::CurrentLevelNumber(), game::SavedGame::CurrentLevelPosition(),
                game::SavedGame::CurrentLevelUnlocked()};
    }
    bool NextLevelShown() { return finish->FinisNextLevelButton->ActiveSelf(); }
    game::FinishPanel* finish = nullptr;
};

}  // namespace

TEST_F(Finish, TheProgressKeysMoveToTheFollowingLevel) {
    engine::TempPrefs file;  // on a file, so the commits can be counted
    struct Case {
        Progress before, after;
        bool nextShown;
    };
    // A finish adds 1 to the position, and after position 10 moves to position 1 of the next
    // scene: 4,10,29 becomes 5,1,30. If the target scene is outside the build, scene and position
    // stay but the count still rises: 5,10,39 becomes 5,10,40. Both limits are met by the exact
    // numbers: a count of 100 stops everything while INT_MAX does not, and a position of INT_MAX
    // does not move on to the next scene.
    const Case cases[] = {
        {{4, 3, 22}, {4, 4, 23}, true},       // next position of the same scene
        {{4, 10, 29}, {5, 1, 30}, true},      // first position of the next scene
        {{2, 1, 0}, {2, 2, 1}, true},         // the first level
        {{10, 5, 100}, {10, 5, 100}, false},  // the end: nothing written
        // Scene 6 is not in this build: no way on, and the level stays the one just finished.
        {{5, 10, 39}, {5, 10, 40}, false},
        {{5, 10, 99}, {5, 10, 100}, false},   // the last level of the build: every level finished
        {{5, 10, 100}, {5, 10, 100}, false},  // played again: the count stays at the end
        {{10, 4, 99}, {10, 4, 100}, false},
        // Any stored int may come back from a damaged save: the sums saturate, never overflow.
        {{4, 3, INT_MAX}, {4, 4, INT_MAX}, true},
        {{INT_MAX, 10, 7}, {INT_MAX, 10, 8}, false},
        {{4, INT_MAX, 7}, {4, INT_MAX, 8}, true},
    };
    for (const Case& c : cases) {
        Open(c.before);
        // Commits what Open has just saved, so those writes are not counted as part of the finish.
        engine::Prefs().Flush();
        const std::uint64_t commits = engine::Prefs().CommitCount();
        finish->FinishPanelOpen();
        engine::Prefs().Flush();
        // With the count already at 100 nothing is to be written, so one more commit is not
        // expected there; the comparisons below cover that case.
        if (c.before.unlocked != 100) {
            EXPECT_EQ(engine::Prefs().CommitCount(), commits + 1) << "the progress is one commit";
        }
        const Progress after = Saved();
        EXPECT_EQ(after.scene, c.after.scene) << c.before.scene << "," << c.before.position;
        EXPECT_EQ(after.position, c.after.position) << c.before.scene << "," << c.before.position;
        EXPECT_EQ(after.unlocked, c.after.unlocked) << c.before.scene << "," << c.before.position;
        EXPECT_EQ(NextLevelShown(), c.nextShown) << c.before.scene << "," << c.before.position;
        EXPECT_TRUE(finish->FinishPanel1->ActiveSelf());
        mEngine.reset();
    }
}

TEST_F(Finish, TheFinishStopsTheClockFreezesTheVehicleAndLocksPause) {
    Open({2, 1, 0});
    Frames(400);  // past the start hold: the vehicle is free
    platform::VehicleController* vehicle = platform::VehiclePackage::CurrentVehicle();
    ASSERT_NE(vehicle, nullptr);
    // The vehicle has to be free and its engine audible beforehand, or the checks after the finish
    // would prove no change.
    ASSERT_FALSE(vehicle->Body()->IsKinematic());
    ASSERT_TRUE(vehicle->engineSound->IsPlaying());
    finish->FinishPanelOpen();
    EXPECT_TRUE(game::CarSelectAndCreate::Instance().TimerStatus);
    EXPECT_FALSE(game::GameUI::Instance().PauseButton->IsEnabled());
    EXPECT_FALSE(game::GameUI::Instance().PauseButton->IsInteractable());
    EXPECT_FALSE(vehicle->targetTimeBool);
    EXPECT_TRUE(vehicle->Body()->IsKinematic());
    EXPECT_FALSE(vehicle->engineRunning);
    EXPECT_FALSE(vehicle->engineSound->IsPlaying());
    EXPECT_TRUE(platform::VehiclePackage::CurrentControls()->FinishHandBrake);
    // Taken straight after the finish. Two more seconds' worth of physics steps must not move the
    // body, which a finish that only cut the engine would not ensure.
    const glm::vec3 frozenAt = vehicle->GetTransform()->Position();
    Frames(120);
    EXPECT_NEAR(glm::distance(vehicle->GetTransform()->Position(), frozenAt), 0.0f, 1e-4f);
    EXPECT_TRUE(vehicle->Body()->IsKinematic());
}

TEST_F(Finish, TheSoundPlaysAtThreeTenthsOrStaysSilent) {
    for (int audioActive : {0, 1}) {
        game::SavedGame::SetAudioActive(audioActive);
        Open({2, 1, 0});
        // Paused beforehand, so the check below shows that the finish itself lets the listener
        // sound again.
        AudioListener::SetPause(true);
        finish->FinishPanelOpen();
        EXPECT_FALSE(AudioListener::Pause());
        // A saved 0 means sound on, which gives 0.3; a saved 1 means sound off and keeps the
        // volume at 0.
        EXPECT_FLOAT_EQ(AudioListener::Volume(), audioActive == 0 ? 0.3f : 0.0f);
        mEngine.reset();
    }
}

TEST_F(Finish, ASecondCallAdvancesTheProgressAgain) {
    // Chosen to cross a scene border on the second call: 3,9,18 becomes 3,10,19 and then 4,1,20.
    // The finish does not guard against being called twice, so callers must call it once per race.
    Open({3, 9, 18});
    finish->FinishPanelOpen();
    finish->FinishPanelOpen();
    const Progress after = Saved();
    EXPECT_EQ(after.scene, 4);
    EXPECT_EQ(after.position, 1);
    EXPECT_EQ(after.unlocked, 20);
}

TEST_F(Finish, AMissingVehicleOrPanelStopsTheFinishBeforeTheProgressIsWritten) {
    FinishScene noVehicle;
    noVehicle.vehicle = false;
    Open({2, 4, 3}, noVehicle);
    finish->FinishPanelOpen();
    EXPECT_TRUE(
        mLog.Contains(LogLevel::Error, "FinishPanel.FinishPanelOpen: the current vehicle is missing"));
    // The progress comes after the vehicle in the order of steps, so a race that could not be
    // finished properly unlocks nothing.
    EXPECT_EQ(Saved().position, 4);
    EXPECT_TRUE(game::CarSelectAndCreate::Instance().TimerStatus) << "the steps before it did happen";
    mEngine.reset();

    FinishScene noPanel;
    noPanel.panel = false;
    Open({2, 4, 3}, noPanel);
    finish->FinishPanelOpen();
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "FinishPanel1 is missing"));
    // Here the clock was not stopped: the panel is checked before the timer is touched, whereas
    // the vehicle is checked after it.
    EXPECT_FALSE(game::CarSelectAndCreate::Instance().TimerStatus);
    EXPECT_EQ(Saved().position, 4);
}
