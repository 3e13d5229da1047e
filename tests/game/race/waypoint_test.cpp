/*
 * Drives a route of checkpoints through a running engine and checks what the route controller does
 * at each one. Open builds the scene with BuildRoute, runs one frame and looks up the controller
 * and the player; DriveInto then teleports the player into a checkpoint and back out so that
 * physics reports an entry. Listeners on the checkpoints append their numbers to gEvents, while
 * coins are read from the saved score. Two ways of reaching a checkpoint are told apart: touching
 * its trigger box, and coming within its radius of the player assigned to the route.
 */
#include "game/race/waypoint_controller.h"

#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/race/car_select_and_create.h"
#include "game/race/waypoint.h"
#include "game/state/saved_keys.h"
#include "tests/game/race/race_fixture.h"

using namespace engine;

namespace {

// Checkpoint numbers in the order their listeners ran. It is global, so it outlives a test and
// Open has to clear it.
std::vector<int> gEvents;

struct RouteConfig {
    // Each test changes just the fields it is about; the defaults give a three-checkpoint route
    // that runs to its end.
    int checkpoints = 3;
    /// Checkpoint numbers (from 1) left active as authored.
    std::vector<int> activeAsAuthored;
    bool arrow = true;
    // Zero counts as an authored value here, so the marker for "use the length" has to be
    // negative.
    int totalAsAuthored = -1;  ///< -1: the list's length
    game::Switch mode = game::Switch::Off;
    std::string playerTag = "Player";
    /// The last checkpoint stops the clock, as the finish does.
    bool lastStopsClock = false;
};

// Checkpoints stand 50 units apart, well over the radius of 20, so a player at one of them is
// never within reach of the next.
glm::vec3 CheckpointPosition(int number) {
    return {50.0f * number, 0.0f, 0.0f};
}

// Builds setup object, guide arrow, route, checkpoints and player in that order. The checkpoints
// are children of the route.
void BuildRoute(Scene& s, const RouteConfig& config) {
    auto* setup = s.CreateObject("CarSelectAndCreate")->AddComponent<game::CarSelectAndCreate>();
    race_test::AddRaceTexts(s, *setup);
    if (config.arrow)
        s.CreateObject(game::WaypointController::kArrowName);
    GameObject* routeObject = s.CreateObject("Route");
    auto* route = routeObject->AddComponent<game::WaypointController>();
    route->configureMode = config.mode;
    route->arrowTargetSmooth = 2.0f;
    route->TotalWaypoints = config.totalAsAuthored >= 0 ? config.totalAsAuthored : config.checkpoints;
    for (int number = 1; number <= config.checkpoints; ++number) {
        GameObject* checkpoint = s.CreateObject("Checkpoint " + std::to_string(number), routeObject);
        checkpoint->GetTransform()->SetPosition(CheckpointPosition(number));
        auto* box = checkpoint->AddComponent<BoxCollider>();
        box->SetSize(glm::vec3(4.0f));
        box->SetIsTrigger(true);
        auto* waypoint = checkpoint->AddComponent<game::Waypoint>();
        waypoint->waypointController = route;
        waypoint->waypointNumber = number;
        waypoint->radius = 20;
        game::WaypointComponents entry;
        entry.waypoint = waypoint;
        // The number is captured by value because the event fires long after this loop has ended.
        entry.waypointEvent.AddListener([number] { gEvents.push_back(number); });
        if (config.lastStopsClock && number == config.checkpoints) {
            entry.waypointEvent.AddListener([] { game::CarSelectAndCreate::Instance().TimerStatus = true; });
        }
        // The entry is moved into the list, so its listeners must be added before this line.
        route->waypointList.push_back(std::move(entry));
        bool active = false;
        // With the default empty list every checkpoint starts inactive, and it is left to the
        // controller to switch on the current one.
        for (int n : config.activeAsAuthored)
            active = active || n == number;
        checkpoint->SetActive(active);
    }
    GameObject* player = s.CreateObject("Player Car");
    player->SetTag(config.playerTag);
    // The parking place: about 112 units from checkpoint 1, outside both its box and its radius.
    player->GetTransform()->SetPosition({0, 0, -100});
    // Kinematic, so the body stays where the test puts it instead of falling between teleports.
    player->AddComponent<Rigidbody>()->SetIsKinematic(true);
    player->AddComponent<BoxCollider>()->SetSize({1.8f, 1.0f, 4.0f});
}

class Route : public race_test::RaceFixture {
protected:
    void Open(RouteConfig config = {}) {
        gEvents.clear();
        StartEngine({[config](Scene& s) { BuildRoute(s, config); }});
        // One frame lets the controller start, so tests find the first checkpoint already chosen.
        Frames(1);
        route = Active()->FindComponent<game::WaypointController>();
        player = Active()->FindObject("Player Car");
    }
    /// Moves the player's body into checkpoint number and lets physics see it.
    void DriveInto(int number) {
        // The frames inside let the trigger report the entry; the frames back at the parking place
        // end the contact, so the next call counts as a fresh entry.
        player->GetTransform()->SetPosition(CheckpointPosition(number));
        Frames(3);
        player->GetTransform()->SetPosition({0, 0, -100});
        Frames(3);
    }
    // Also finds inactive checkpoints, which the tests rely on when they check that one is
    // switched off.
    GameObject* Checkpoint(int number) {
        return Active()->FindObject("Checkpoint " + std::to_string(number));
    }
    int Coins() { return game::SavedGame::GameScore(); }

    // Valid only while the route exists. Tests that drive it to its end look the object up by name
    // afterwards instead of using this pointer.
    game::WaypointController* route = nullptr;
    GameObject* player = nullptr;
};

}  // namespace

TEST_F(Route, ThreeCheckpointsDrivenInOrderRunTheirActionsOncePayAndEndTheRoute) {
    Open();
    EXPECT_EQ(route->currentWaypoint.Get(), Checkpoint(1));
    EXPECT_TRUE(Checkpoint(1)->ActiveSelf());
    EXPECT_FALSE(Checkpoint(2)->ActiveSelf());
    EXPECT_NE(Active()->FindObject("Arrow Target"), nullptr);
    DriveInto(1);
    EXPECT_EQ(gEvents, std::vector<int>{1});
    EXPECT_FALSE(Checkpoint(1)->ActiveSelf());
    EXPECT_TRUE(Checkpoint(2)->ActiveSelf());
    DriveInto(2);
    DriveInto(3);
    EXPECT_EQ(gEvents, (std::vector<int>{1, 2, 3}));
    // Each entry pays 100, so three checkpoints give 300.
    EXPECT_EQ(Coins(), 300);
    EXPECT_EQ(Active()->FindObject("Route"), nullptr) << "the route removes itself";
    EXPECT_EQ(Active()->FindObject(game::WaypointController::kArrowName), nullptr) << "and the arrow";
    EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0);
}

TEST_F(Route, ACheckpointEnteredOutOfOrderRunsItsActionsAndAdvancesTheCurrentOne) {
    RouteConfig config;
    config.checkpoints = 5;
    config.activeAsAuthored = {5};
    Open(config);
    DriveInto(1);
    DriveInto(2);
    ASSERT_EQ(route->currentWaypoint.Get(), Checkpoint(3));
    // Checkpoint 5 is entered while 3 is current. Its own listener runs and 100 coins are paid,
    // but the route moves just one step, from 3 to 4.
    DriveInto(5);
    EXPECT_EQ(gEvents, (std::vector<int>{1, 2, 5}));
    EXPECT_FALSE(Checkpoint(3)->ActiveSelf());
    EXPECT_TRUE(Checkpoint(4)->ActiveSelf());
    EXPECT_EQ(route->currentWaypoint.Get(), Checkpoint(4));
    EXPECT_EQ(Coins(), 300);
}

TEST_F(Route, ABodyWithoutThePlayerTagChangesNothing) {
    RouteConfig config;
    config.playerTag = "Untagged";
    Open(config);
    // The body stands at the checkpoint's centre, so the tag is what keeps the trigger from
    // counting. The distance check plays no part because route->player is not assigned.
    DriveInto(1);
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(route->currentWaypoint.Get(), Checkpoint(1));
    EXPECT_EQ(Coins(), 0);
}

TEST_F(Route, ComingWithinTheRadiusOfTheRoutesPlayerAdvancesWithoutActionsOrCoins) {
    Open();
    route->player = player;
    player->GetTransform()->SetPosition(CheckpointPosition(1) + glm::vec3(0, 0, -25));
    Frames(2);
    EXPECT_EQ(route->currentWaypoint.Get(), Checkpoint(1)) << "25 units is outside the radius of 20";
    // 15 units is inside the radius, yet the two boxes reach only 2 units each towards one another
    // and stay 11 apart, so the trigger cannot be what advances the route.
    player->GetTransform()->SetPosition(CheckpointPosition(1) + glm::vec3(0, 0, -15));
    Frames(2);
    EXPECT_EQ(route->currentWaypoint.Get(), Checkpoint(2));
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(Coins(), 0);
}

TEST_F(Route, TheCoinsOfTheCheckpointThatStopsTheClockArePaidButMissTheFinishLines) {
    RouteConfig config;
    config.checkpoints = 2;
    config.lastStopsClock = true;
    Open(config);
    Seconds(5.5, 1.0f / 60.0f);
    auto* setup = Active()->FindComponent<game::CarSelectAndCreate>();
    DriveInto(1);
    EXPECT_EQ(setup->OffroadScore->GetText(), "OFF ROAD:100");
    // The second listener of checkpoint 2 sets TimerStatus. The counter and the saved score still
    // rise to 200, while OffroadScore keeps the 100 it showed after checkpoint 1.
    DriveInto(2);
    EXPECT_TRUE(setup->TimerStatus);
    EXPECT_FLOAT_EQ(setup->OffroadCoin, 200.0f);
    EXPECT_EQ(setup->OffRoadCoin->GetText(), "Off Road Coins: 200");
    EXPECT_EQ(Coins(), 200);
    EXPECT_EQ(setup->OffroadScore->GetText(), "OFF ROAD:100");
    EXPECT_EQ(setup->TotalCoin->GetText(), "TOTAL:200");
}

TEST_F(Route, ACheckpointNumberOutsideTheListStopsWithAnIndexErrorBeforeAdvancingOrPaying) {
    Open();
    // Numbers count from 1, so 0 has no place in the list. It is changed after Open to let the
    // route start normally.
    Checkpoint(1)->GetComponent<game::Waypoint>()->waypointNumber = 0;
    DriveInto(1);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "checkpoint number 0 is outside waypointList, which holds 3"));
    EXPECT_EQ(route->currentWaypoint.Get(), Checkpoint(1));
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(gEvents.empty());
}

TEST_F(Route, WithoutTheGuideArrowTheControllerStepLogsAnErrorEveryFrame) {
    RouteConfig config;
    config.arrow = false;
    Open(config);
    Frames(3);
    // A lower bound, because the frame run by Open may have logged the error as well.
    EXPECT_GE(mLog.Count("no object named \"Waypoint Arrow\""), 3);
}

TEST_F(Route, TheArrowTargetGlidesToTheCurrentCheckpointAndTheArrowLooksAtIt) {
    Open();
    GameObject* target = Active()->FindObject("Arrow Target");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetTransform()->Parent(), route->GetTransform());
    const float startGap = glm::distance(target->GetTransform()->Position(), CheckpointPosition(1));
    Frames(10);
    const float gap = glm::distance(target->GetTransform()->Position(), CheckpointPosition(1));
    EXPECT_LT(gap, startGap);
    EXPECT_GT(gap, 0.5f) << "smoothed, not snapped";
    Frames(300);
    EXPECT_NEAR(glm::distance(target->GetTransform()->Position(), CheckpointPosition(1)), 0.0f, 0.01f);
    GameObject* arrow = Active()->FindObject(game::WaypointController::kArrowName);
    // Straight behind checkpoint 1 along z, where the target has settled by now, so the arrow must
    // point along +z.
    arrow->GetTransform()->SetPosition({50, 0, -30});
    Frames(1);
    EXPECT_NEAR(glm::distance(arrow->GetTransform()->Forward(), glm::vec3(0, 0, 1)), 0.0f, 1e-3f);
}

TEST_F(Route, AStaleAuthoredCountFollowsTheListAlreadyAtStartWhenConfigureModeIsOff) {
    RouteConfig config;
    // Were the 0 kept, the route would count as complete before the first checkpoint.
    config.totalAsAuthored = 0;
    Open(config);
    ASSERT_NE(Active()->FindObject("Route"), nullptr) << "the route did not end at start";
    EXPECT_EQ(route->TotalWaypoints, 3);
    DriveInto(1);
    EXPECT_EQ(gEvents, std::vector<int>{1});
}

TEST_F(Route, WithConfigureModeOnTheAuthoredCountEndsTheRouteEarly) {
    RouteConfig config;
    config.checkpoints = 3;
    config.totalAsAuthored = 2;
    config.mode = game::Switch::On;
    Open(config);
    DriveInto(1);
    // The second of three checkpoints meets the authored count of 2, so the route ends with 200
    // coins and checkpoint 3 unused.
    DriveInto(2);
    EXPECT_EQ(Active()->FindObject("Route"), nullptr);
    EXPECT_EQ(Coins(), 200);
}
