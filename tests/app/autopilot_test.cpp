#include "app/autopilot.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/build_list.h"
#include "content/level_layout.h"
#include "content/level_scene.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/engine_loop.h"
#include "engine/log/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene_manager.h"
#include "game/race/car_select_and_create.h"
#include "game/race/coin_basket.h"
#include "game/race/game_ui.h"
#include "game/state/saved_keys.h"
#include "platform/ads/ad_service.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"
#include "tests/support/game_command.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_prefs.h"

namespace {

// Targets are relative to the vehicle, x to the right and z ahead, and a positive steer turns
// right. The target (-5, 0, 50) lies about 6 degrees to the left and must give only a slight turn,
// between -0.3 and -0.1.
TEST(AutopilotSteering, HeadsForTheTargetAndSlowsForSharpTurns) {
    const app::AutopilotSettings settings;
    struct Case {
        glm::vec3 target;
        float speed;
        float steerMin, steerMax;
        bool accelerates;
    };
    const Case cases[] = {
        {{0, 0, 50}, 0.0f, -0.01f, 0.01f, true},       // straight ahead, standing: go
        {{0, 0, 50}, 25.0f, -0.01f, 0.01f, false},     // straight ahead, too fast: brake
        {{20, 0, 20}, 5.0f, 0.99f, 1.0f, true},        // 45 degrees right: full right, slowly
        {{-5, 0, 50}, 10.0f, -0.3f, -0.1f, true},      // a little left
        {{-10, 0, -30}, 12.0f, -1.0f, -0.99f, false},  // behind on the left: full left, down to turn speed
    };
    for (const Case& c : cases) {
        platform::DrivingInput input = app::Autopilot::Steer(c.target, c.speed, settings);
        EXPECT_GE(input.steer, c.steerMin) << c.target.x << "," << c.target.z;
        EXPECT_LE(input.steer, c.steerMax) << c.target.x << "," << c.target.z;
        EXPECT_EQ(input.throttle > 0.0f, c.accelerates) << c.target.x << "," << c.target.z;
        // A case that does not accelerate must brake only above turnSpeed; at or below it the
        // vehicle should coast. A case that accelerates must not brake as well.
        EXPECT_EQ(input.brake > 0.0f, !c.accelerates && c.speed > settings.turnSpeed)
            << c.target.x << "," << c.target.z;
    }
}

/// The real build's scenes in a headless engine with the autopilot at the start of every frame.
class AutopilotRun : public ::testing::Test {
protected:
    void SetUp() override {
        game::CarSelectAndCreate::ResetInstance();
        game::GameUI::ResetInstance();
        engine::AudioListener::Reset();
        platform::SetAds(nullptr);
    }
    void TearDown() override {
        engine.reset();
        game::CarSelectAndCreate::ResetInstance();
        game::GameUI::ResetInstance();
    }
    /// Plays from that build index until the autopilot is done; false when it failed or ran out of
    /// frames.
    bool Play(int firstScene, int levels, int maxFrames = 60 * 600, float frameSeconds = 1.0f / 60.0f) {
        app::AutopilotSettings settings;
        settings.levels = levels;
        pilot = std::make_unique<app::Autopilot>(settings);
        engine::EngineSettings engineSettings;
        engineSettings.frameSeconds = frameSeconds;
        engine = std::make_unique<engine::Engine>(content::BuildList(), engineSettings);
        engine->AddFrameBeginHook([this] { pilot->Step(); });
        if (!engine->Start(firstScene))
            return false;
        engine->RunUntil([this] { return pilot->Done() || pilot->Failed(); }, maxFrames);
        return pilot->Done() && !pilot->Failed();
    }
    /// Plays this build from the boot scene until the autopilot is done or has failed.
    void PlayBuild(std::vector<engine::SceneDefinition> list, int maxFrames) {
        pilot = std::make_unique<app::Autopilot>(app::AutopilotSettings{});
        engine = std::make_unique<engine::Engine>(std::move(list));
        engine->AddFrameBeginHook([this] { pilot->Step(); });
        ASSERT_TRUE(engine->Start(0));
        engine->RunUntil([this] { return pilot->Done() || pilot->Failed(); }, maxFrames);
    }
    engine::TempPrefs prefs;
    engine::LogCapture log;
    std::unique_ptr<app::Autopilot> pilot;
    std::unique_ptr<engine::Engine> engine;
};

}  // namespace

TEST_F(AutopilotRun, FromAFreshSaveItFinishesTheFirstLevelAndThePaymentsAddUp) {
    ASSERT_TRUE(Play(0, 1));
    ASSERT_EQ(pilot->FinishedLevels(), 1);
    const app::RaceResult& race = pilot->Results()[0];
    EXPECT_EQ(race.buildIndex, 2);
    EXPECT_EQ(race.checkpoints, 4);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(race.timeText.rfind("Time: 00:", 0), 0u) << race.timeText;
    EXPECT_EQ(game::SavedGame::CurrentLevelNumber(), 2);
    EXPECT_EQ(game::SavedGame::CurrentLevelPosition(), 2);
    EXPECT_EQ(game::SavedGame::CurrentLevelUnlocked(), 1);
    // 100 coins for every checkpoint and coin pickup, all of them reaching the saved balance. The
    // pickups taken are counted apart from the race's own counter: authored minus left over.
    std::string error;
    const auto layout = content::LoadLevelLayout(content::LevelLayoutFile(2), error);
    ASSERT_TRUE(layout) << error;
    const engine::Scene* scene = engine::SceneManager::Current()->ActiveScene();
    // The coin count below reads the scene that is still loaded, so it means something only while
    // that is the race just finished.
    ASSERT_EQ(scene->BuildIndex(), 2) << "the run ends on the finish panel";
    int otherStarts = 0;  // the coins of the other start positions, never shown
    for (size_t i = 1; i < layout->starts.size(); ++i)
        otherStarts += static_cast<int>(layout->starts[i].coins.size());
    // Baskets of the unused starts are still in the scene and have to be subtracted. If the first
    // start had 10 coins, the others 90, and 97 baskets remained, 7 would be left and 3 taken;
    // with 4 checkpoints the balance would be 100 * (4 + 3) = 700.
    const int left = static_cast<int>(scene->FindComponents<game::CoinBasket>(true).size()) - otherStarts;
    const int taken = static_cast<int>(layout->starts.front().coins.size()) - left;
    EXPECT_GT(taken, 0);
    EXPECT_EQ(game::SavedGame::GameScore(), 100 * (race.checkpoints + taken));
    EXPECT_EQ(race.coins, 100 * (race.checkpoints + taken));
    EXPECT_EQ(game::SavedGame::NoAdsGameScore(), race.adTokens);
    EXPECT_EQ(log.Count("autopilot: checkpoint "), 4);
    EXPECT_EQ(log.Count("autopilot: level 1 finished in scene 2: Time: "), 1);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
}

/// Every vehicle of the garage on the first start position of every level scene: one ctest test per
/// race, so ctest spreads them over the cores. The sanitizer builds, the WebAssembly build and the
/// emulated cross build drive a small subset.
struct Race {
    // Build index of the level scene, also stored as the saved level number.
    int scene;
    int vehicle;
};

std::vector<Race> EveryRace() {
    std::vector<Race> races;
    for (int scene = content::kFirstLevelScene; scene < content::kFirstLevelScene + content::kLevelScenes;
         ++scene) {
        for (int vehicle = 0; vehicle < game::CarSelectAndCreate::kVehicles; ++vehicle) {
#if defined(OFFROAD_SANITIZED) || defined(OFFROAD_FEW_RACES)
            constexpr bool kSubset = true;
#else
            // Under the emulator a race takes about twenty times as long as natively.
            constexpr bool kSubset = testing_support::kEmulated;
#endif
            if (kSubset && (vehicle != (scene * 7) % game::CarSelectAndCreate::kVehicles ||
                            scene > content::kFirstLevelScene + 2)) {
                continue;
            }
            races.push_back({scene, vehicle});
        }
    }
    return races;
}

// GoogleTest finds this by argument-dependent lookup and uses it to name the race in its messages,
// so it has to stay in the same namespace as Race.
void PrintTo(const Race& race, std::ostream* out) {
    *out << "scene " << race.scene << ", vehicle " << race.vehicle;
}

class EveryVehicleEveryScene : public AutopilotRun, public ::testing::WithParamInterface<Race> {};

// The save must be written before Play, since the run begins directly in the race's scene. Saved
// positions count from 1 while the layout's starts count from 0, so position 1 is starts[0]. The
// limit of 30 * 60 * 8 = 14400 frames allows eight minutes at 30 frames a second.
TEST_P(EveryVehicleEveryScene, FinishesTheScenesFirstStart) {
    const Race race = GetParam();
    game::SavedGame::SetCurrentLevelNumber(race.scene);
    game::SavedGame::SetCurrentLevelPosition(1);
    game::SavedGame::SetSelectCarNumber(race.vehicle);
    std::string error;
    const auto layout = content::LoadLevelLayout(content::LevelLayoutFile(race.scene), error);
    ASSERT_TRUE(layout) << error;
    // At 30 frames a second, as the autopilot's headless runs play; the physics keeps its own step.
    const bool finished = Play(race.scene, 1, 30 * 60 * 8, app::kAutopilotFrameSeconds);
    if (!finished) {
        // What the autopilot saw: the checkpoints it reached and why it gave up.
        for (const engine::LogEntry& entry : log.Entries()) {
            // Passes on the autopilot's own messages and everything that is not plain information,
            // each as a non-fatal failure, so all of them are reported before the assertion below
            // ends the test.
            if (entry.message.rfind("autopilot", 0) == 0 || entry.level != engine::LogLevel::Info)
                ADD_FAILURE() << entry.message;
        }
    }
    if (!finished) {
        // There may be no vehicle if the run stopped outside a race. The up vector tells how it
        // ended: y near 1 is upright, near -1 is on its roof.
        if (platform::VehicleController* v = platform::VehiclePackage::CurrentVehicle()) {
            const glm::vec3 p = v->GetTransform()->Position();
            const glm::vec3 up = v->GetTransform()->Up();
            ADD_FAILURE() << "DEBUG at " << p.x << " " << p.y << " " << p.z << " up " << up.x << " " << up.y
                          << " " << up.z << " speed " << v->ForwardSpeed();
        }
    }
    ASSERT_TRUE(finished) << "vehicle " << race.vehicle << " in scene " << race.scene;
    // Reading the first result relies on the assertion above, as an unfinished run may have none.
    EXPECT_EQ(pilot->Results()[0].checkpoints, static_cast<int>(layout->starts[0].route.size()));
}

INSTANTIATE_TEST_SUITE_P(Races, EveryVehicleEveryScene, ::testing::ValuesIn(EveryRace()),
                         [](const ::testing::TestParamInfo<Race>& info) {
                             // GoogleTest allows only letters, digits and underscores here and
                             // needs each name to be unique; scene 3 with vehicle 1 becomes
                             // Scene3Vehicle1, which can be used in a test filter.
                             return "Scene" + std::to_string(info.param.scene) + "Vehicle" +
                                    std::to_string(info.param.vehicle);
                         });

TEST_F(AutopilotRun, AnOverturnedVehicleIsPutBackOnTheRouteAndTheSameRaceFinishes) {
    // Five seconds into the race the vehicle is laid on its roof; the reset button puts it back
    // without loading the race again.
    bool flipped = false;
    app::AutopilotSettings settings;
    settings.levels = 1;
    pilot = std::make_unique<app::Autopilot>(settings);
    engine = std::make_unique<engine::Engine>(content::BuildList(), engine::EngineSettings{});
    engine->AddFrameBeginHook([this, &flipped] {
        pilot->Step();
        const engine::Scene* scene = engine::SceneManager::Current()->ActiveScene();
        platform::VehicleController* vehicle = platform::VehiclePackage::CurrentVehicle();
        if (flipped || !vehicle || !vehicle->Body() || !scene || scene->BuildIndex() < 2 ||
            game::CarSelectAndCreate::Instance().playerCurrentTime < 5.0f)
            return;
        engine::Rigidbody* body = vehicle->Body();
        body->MovePosition(vehicle->GetTransform()->Position() + glm::vec3(0, 1.5f, 0));
        body->MoveRotation(vehicle->GetTransform()->Rotation() *
                           glm::angleAxis(glm::pi<float>(), glm::vec3(0, 0, 1)));
        body->SetVelocity({});
        body->SetAngularVelocity({});
        flipped = true;
    });
    ASSERT_TRUE(engine->Start(0));
    engine->RunUntil([this] { return pilot->Done() || pilot->Failed(); }, 60 * 300);
    ASSERT_TRUE(flipped);
    EXPECT_TRUE(pilot->Done() && !pilot->Failed());
    EXPECT_EQ(pilot->FinishedLevels(), 1);
    EXPECT_EQ(log.Count("putting it back on the route (1)"), 1);
    EXPECT_EQ(log.Count("putting it back on the route (2)"), 0);
    EXPECT_EQ(log.Count("vehicle put back on the route (asked for)"), 1);
    EXPECT_EQ(log.Count("scene 2 active"), 1) << "the race was not loaded again";
    EXPECT_EQ(log.Count("autopilot: pressed 'Restart'"), 0);
}

TEST_F(AutopilotRun, AtTheLastLevelOfTheBuildTheRunEndsForWantOfANextLevel) {
    // The last start of the last scene: with ten starts a scene from scene 2 on, it is level (11 -
    // 2) * 10 + 10 = 100, so 99 are unlocked beforehand.
    game::SavedGame::SetCurrentLevelNumber(11);
    game::SavedGame::SetCurrentLevelPosition(10);
    game::SavedGame::SetCurrentLevelUnlocked(99);
    // A level count of 0 does not end the run after a number of levels, so it goes on until the
    // finish panel has no next level.
    ASSERT_TRUE(Play(11, 0, 30 * 60 * 8, app::kAutopilotFrameSeconds));
    EXPECT_EQ(pilot->FinishedLevels(), 1);
    EXPECT_TRUE(log.Contains("the finish panel offers no next level"));
    EXPECT_EQ(game::SavedGame::CurrentLevelUnlocked(), 100);
}

TEST_F(AutopilotRun, AStartTheMenuRefusesFailsTheRunInsteadOfWaitingForever) {
    // A build without level scenes: the level list chooses scene 2, which the start cannot load.
    std::vector<engine::SceneDefinition> list = content::BuildList();
    list.resize(2);
    PlayBuild(std::move(list), 60 * 60);
    EXPECT_TRUE(pilot->Failed());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "autopilot: the menu did not start a race"));
}

TEST_F(AutopilotRun, AStartThatLoadsNoLevelFailsTheRunInsteadOfLoopingForever) {
    // A build whose first level slot holds the boot scene: every start goes back through the boot
    // scene to a new menu, whose own timeout never comes, and no race ever runs.
    std::vector<engine::SceneDefinition> list = content::BuildList();
    list[2].build = list[0].build;
    PlayBuild(std::move(list), 60 * 300);
    EXPECT_TRUE(pilot->Failed());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "autopilot: no race started within 60 s"));
    EXPECT_GT(log.Count("autopilot: pressed 'Start'"), 1) << "the menu came back";
}

TEST(OffroadBinary, AllHundredLevelsFromAFreshSaveFinishAndUnlockTheLast) {
#ifdef OFFROAD_SANITIZED
    GTEST_SKIP() << "the hundred levels run in the plain build only";
#endif
    if (testing_support::kEmulated)
        GTEST_SKIP()
            << "the hundred levels run natively only (under the emulator they would take half an hour)";
    engine::TempFolder folder;
    const std::string dir = folder.Path().string();
    std::string output;
    const std::string binary = testing_support::GameCommand();
    ASSERT_EQ(testing_support::RunCommand(
                  binary + " --headless --autopilot --levels 100 --data-dir '" + dir + "'", output),
              0)
        << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    size_t finishes = 0;
    for (size_t at = output.find("finished in scene"); at != std::string::npos;
         at = output.find("finished in scene", at + 1))
        ++finishes;
    EXPECT_EQ(finishes, 100u);
    EXPECT_NE(output.find("level 100 finished in scene 11"), std::string::npos);
    ASSERT_EQ(testing_support::RunCommand(binary + " prefs get CurrentLevelUnlocked --data-dir '" + dir + "'",
                                          output),
              0);
    EXPECT_EQ(output, "100\n");
}

TEST(OffroadBinary, TwoAutopilotLevelsEndByThemselvesAndSaveTheProgress) {
    engine::TempFolder folder;
    const std::string dir = folder.Path().string();
    auto run = testing_support::RunCommand;
    std::string output;
    const std::string binary = testing_support::GameCommand();
    ASSERT_EQ(run(binary + " --headless --autopilot --levels 2 --data-dir '" + dir + "'", output), 0)
        << output;
    size_t finishes = 0;
    for (size_t at = output.find("finished in scene"); at != std::string::npos;
         at = output.find("finished in scene", at + 1))
        ++finishes;
    EXPECT_EQ(finishes, 2u) << output;
    ASSERT_EQ(run(binary + " prefs get CurrentLevelUnlocked --data-dir '" + dir + "'", output), 0);
    EXPECT_EQ(output, "2\n");
    ASSERT_EQ(run(binary + " prefs get CurrentLevelPosition --data-dir '" + dir + "'", output), 0);
    EXPECT_EQ(output, "3\n");
}
