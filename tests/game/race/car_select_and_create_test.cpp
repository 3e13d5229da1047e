/*
 * Checks how a race scene's set-up turns the saved start position and vehicle number into one
 * visible group of objects and one vehicle copy. BuildSpawnScene supplies numbered vehicle
 * templates and a marker and a group for each start position. Start writes the saved keys first,
 * then starts the engine and runs one frame, because the set-up reads the keys during that frame.
 * The tests then look at which groups are active and which CarMark copies stand in the scene.
 * Loops drop the engine after each case so that the next one starts from a new scene.
 */
#include "game/race/car_select_and_create.h"

#include <climits>

#include <glm/gtc/quaternion.hpp>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/state/saved_keys.h"
#include "tests/game/race/race_fixture.h"

using namespace engine;

namespace {

/// Marks a vehicle template with its number.
class CarMark : public Behaviour {
public:
    // No template keeps -1, so a copy that lost its number would fail the number checks.
    int number = -1;
};

// A template count below kVehicles gives a CarList that is too short. The angles are in degrees
// and apply to every marker alike.
struct SpawnScene {
    int templates = game::CarSelectAndCreate::kVehicles;
    glm::vec3 markerEuler{0.0f, 0.0f, 0.0f};
};

game::CarSelectAndCreate* BuildSpawnScene(Scene& s, const SpawnScene& config) {
    auto* setup = s.CreateObject("CarSelectAndCreate")->AddComponent<game::CarSelectAndCreate>();
    for (int n = 0; n < config.templates; ++n) {
        // Templates are added in number order, so a vehicle's number is also its index in CarList.
        GameObject* car = s.CreateTemplate("Car " + std::to_string(n));
        car->AddComponent<CarMark>()->number = n;
        setup->CarList.push_back(car);
    }
    // Positions count from 1 and each marker has a place of its own: marker 3 stands at (30, 1,
    // -15). A copy put at the wrong marker therefore fails the distance check.
    for (int p = 1; p <= game::CarSelectAndCreate::kStartPositions; ++p) {
        GameObject* marker = s.CreateObject("StartPosition" + std::to_string(p));
        marker->GetTransform()->SetPositionAndRotation({10.0f * p, 1.0f, -5.0f * p},
                                                       EulerToQuat(config.markerEuler));
        *setup->StartMarker(p) = marker;
        GameObject* group = s.CreateObject("StartPosition" + std::to_string(p) + "Objects");
        // Groups begin hidden, so an active one was shown by the set-up.
        group->SetActive(false);
        *setup->StartObjects(p) = group;
    }
    return setup;
}

class Spawn : public race_test::RaceFixture {
protected:
    void Start(int position, int vehicle, SpawnScene config = {}) {
        game::SavedGame::SetCurrentLevelPosition(position);
        game::SavedGame::SetSelectCarNumber(vehicle);
        // A value to recognise later: playerBestTime equals 12.5 only if the start-up got as far
        // as reading it.
        game::SavedGame::SetBestTime(12.5f);
        // The config is captured by value because the builder runs again when a test reloads scene
        // 0, after this function's parameter is gone.
        StartEngine({[config](Scene& s) { BuildSpawnScene(s, config); }});
        Frames(1);
        setup = Active()->FindComponent<game::CarSelectAndCreate>();
    }
    // Templates are not found here: with a full CarList a normal start still gives a list of one,
    // so the size counts the vehicles created.
    std::vector<CarMark*> Cars() { return Active()->FindComponents<CarMark>(); }
    std::vector<int> ActiveGroups() {
        std::vector<int> active;
        for (int p = 1; p <= game::CarSelectAndCreate::kStartPositions; ++p) {
            if (setup->StartObjects(p)->Get()->ActiveSelf())
                active.push_back(p);
        }
        return active;
    }
    // Belongs to the current scene, so it has to be fetched again after an engine restart or a
    // scene load.
    game::CarSelectAndCreate* setup = nullptr;
};

}  // namespace

TEST_F(Spawn, PositionThreeVehicleSevenShowsOnlyGroupThreeAndOneCopyAtMarkerThree) {
    Start(3, 7);
    EXPECT_EQ(ActiveGroups(), std::vector<int>{3});
    auto cars = Cars();
    ASSERT_EQ(cars.size(), 1u);
    EXPECT_EQ(cars[0]->number, 7);
    Transform* car = cars[0]->GetTransform();
    Transform* marker = setup->StartPosition3->GetTransform();
    EXPECT_NEAR(glm::distance(car->Position(), marker->Position()), 0.0f, 1e-5f);
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_GT(std::fabs(glm::dot(car->Rotation(), marker->Rotation())), 0.99999f);
    EXPECT_EQ(car->Parent(), nullptr) << "the copy stands at the scene's top level";
    EXPECT_EQ(game::SavedGame::StartPosition(), 1);
    EXPECT_FLOAT_EQ(setup->playerBestTime, 12.5f);
    EXPECT_EQ(&game::CarSelectAndCreate::Instance(), setup);
}

TEST_F(Spawn, TheVehicleFacesPitchesAndRollsAsItsMarkerDoes) {
    struct Case {
        glm::vec3 euler;
        glm::vec3 forward;
    };
    // Ahead is +z and a positive x angle lowers the nose, so 10 degrees gives a forward of about
    // (0, -0.17, 0.98).
    const float s10 = std::sin(glm::radians(10.0f)), c10 = std::cos(glm::radians(10.0f));
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}},       // turned a quarter to the right
        {{10, 0, 0}, {0, -s10, c10}},  // nose pitched down by 10 degrees
        {{0, 0, 25}, {0, 0, 1}},       // rolled: still faces ahead
    };
    for (const Case& c : cases) {
        SpawnScene config;
        config.markerEuler = c.euler;
        Start(2, 0, config);
        auto cars = Cars();
        ASSERT_EQ(cars.size(), 1u);
        Transform* car = cars[0]->GetTransform();
        EXPECT_NEAR(glm::distance(car->Forward(), c.forward), 0.0f, 1e-4f) << c.euler.x << " " << c.euler.y;
        // Needed for the roll case: turning 25 degrees about z leaves the forward direction at (0,
        // 0, 1), and only the up direction shows it.
        EXPECT_NEAR(glm::distance(car->Up(), setup->StartPosition2->GetTransform()->Up()), 0.0f, 1e-4f);
        mEngine.reset();
    }
}

TEST_F(Spawn, AStartPositionOutOfRangeShowsNoGroupAndMakesNoVehicle) {
    for (int position : {0, 11, -1}) {
        Start(position, 4);
        EXPECT_TRUE(ActiveGroups().empty()) << position;
        EXPECT_TRUE(Cars().empty()) << position;
        // This key and the best time are set as in a normal start, so a bad position skips the
        // group and the vehicle but does not stop the start-up.
        EXPECT_EQ(game::SavedGame::StartPosition(), 1) << position;
        EXPECT_FLOAT_EQ(setup->playerBestTime, 12.5f) << position;
        EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0) << position;
        mEngine.reset();
    }
}

TEST_F(Spawn, InALevelSceneAnImpossiblePositionIsLoggedAndTheScenesFirstLevelStarts) {
    // The same kind of bad position makes no vehicle when the set-up stands in scene 0. In a level
    // scene it falls back to position 1 and repairs the saved progress.
    for (int position : {0, 11, INT_MIN}) {
        game::SavedGame::SetCurrentLevelNumber(3);
        game::SavedGame::SetCurrentLevelPosition(position);
        game::SavedGame::SetCurrentLevelUnlocked(57);
        game::SavedGame::SetSelectCarNumber(4);
        mLog.Clear();
        // The set-up stands in a scene of build index 3, a level scene.
        std::vector<SceneDefinition> list = {{"Boot", [](Scene&) {}},
                                             {"Menu", [](Scene&) {}},
                                             {"Level2", [](Scene&) {}},
                                             {"Level3", [](Scene& s) { BuildSpawnScene(s, {}); }}};
        mEngine = std::make_unique<Engine>(std::move(list));
        ASSERT_TRUE(mEngine->Start(3));
        Frames(1);
        setup = Active()->FindComponent<game::CarSelectAndCreate>();
        EXPECT_EQ(ActiveGroups(), std::vector<int>{1}) << position;
        ASSERT_EQ(Cars().size(), 1u) << position;
        EXPECT_EQ(Cars()[0]->number, 4);
        EXPECT_TRUE(
            mLog.Contains(LogLevel::Warning, "the saved start position " + std::to_string(position) +
                                                 " is outside 1 to 10; starting at position 1 of scene 3"));
        EXPECT_EQ(game::SavedGame::CurrentLevelNumber(), 3);
        EXPECT_EQ(game::SavedGame::CurrentLevelPosition(), 1);
        // The count drops from 57 to the one that fits the level started: (3 - 2) * 10 + (1 - 1) =
        // 10, with level scenes starting at index 2 and ten positions in each.
        EXPECT_EQ(game::SavedGame::CurrentLevelUnlocked(), 10);
        mEngine.reset();
    }
}

TEST_F(Spawn, AVehicleNumberOutOfRangeShowsTheGroupButMakesNoVehicle) {
    // These numbers are turned down quietly, with no error in the log. A number that is allowed
    // but has no entry in CarList is an error, as the next test shows.
    for (int vehicle : {25, -1}) {
        Start(5, vehicle);
        EXPECT_EQ(ActiveGroups(), std::vector<int>{5}) << vehicle;
        EXPECT_TRUE(Cars().empty()) << vehicle;
        EXPECT_FLOAT_EQ(setup->playerBestTime, 12.5f) << vehicle;
        EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0) << vehicle;
        mEngine.reset();
    }
}

TEST_F(Spawn, ACarListTooShortLogsAnIndexErrorAndStopsTheStartUp) {
    SpawnScene config;
    // Three templates fill indexes 0 to 2, so vehicle 7 has no entry.
    config.templates = 3;
    Start(1, 7, config);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "index 7 is outside CarList, which holds 3"));
    EXPECT_EQ(ActiveGroups(), std::vector<int>{1}) << "the group is shown before the error";
    EXPECT_TRUE(Cars().empty());
    EXPECT_FLOAT_EQ(setup->playerBestTime, 0.0f) << "\"BestTime\" is not read after the error";
}

TEST_F(Spawn, AMissingMarkerOrGroupIsNamedInTheLogAndNothingIsCreated) {
    StartEngine({[](Scene& s) {
        auto* setup = BuildSpawnScene(s, {});
        setup->StartPosition4 = nullptr;
        setup->StartPosition6Objects = nullptr;
    }});
    // Setting the key after StartEngine is still in time, because the set-up reads it in the first
    // frame.
    game::SavedGame::SetCurrentLevelPosition(4);
    Frames(1);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "StartPosition4 is missing"));
    EXPECT_TRUE(Cars().empty());

    // The reload runs the same builder, so both references are missing again. Only the saved
    // position changes, which leads the set-up to the missing group instead of the missing marker.
    game::SavedGame::SetCurrentLevelPosition(6);
    Eng().Scenes().LoadScene(0);
    Frames(2);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "StartPosition6Objects is missing"));
    EXPECT_TRUE(Cars().empty());
}

TEST_F(Spawn, AReloadedScenesSetUpBecomesTheRegisteredInstance) {
    Start(1, 0);
    game::CarSelectAndCreate* first = setup;
    EXPECT_EQ(&game::CarSelectAndCreate::Instance(), first);
    Eng().Scenes().LoadScene(0);
    Frames(2);
    auto* second = Active()->FindComponent<game::CarSelectAndCreate>();
    ASSERT_NE(second, nullptr);
    // Compared with the new component, not checked for being different from the old pointer, since
    // a new object may be given the old one's address.
    EXPECT_EQ(&game::CarSelectAndCreate::Instance(), second);
    EXPECT_EQ(Cars().size(), 1u);
}

TEST_F(Spawn, WithoutASetUpTheInstanceIsADetachedOneThatASceneSetUpReplaces) {
    // No engine has been started yet, so Instance() has to make an object of its own, one that
    // belongs to no game object.
    game::CarSelectAndCreate& detached = game::CarSelectAndCreate::Instance();
    EXPECT_EQ(detached.GetGameObject(), nullptr);
    EXPECT_FLOAT_EQ(detached.targetTime, 5.0f);
    EXPECT_EQ(&game::CarSelectAndCreate::Instance(), &detached) << "registered once made";
    Start(1, 0);
    EXPECT_EQ(&game::CarSelectAndCreate::Instance(), setup);
}
