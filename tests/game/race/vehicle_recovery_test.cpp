/*
 * Runs a complete level scene and checks when a vehicle is put back on its route, and where. SetUp
 * gets past the countdown; the tests then bring about a fall, a rollover, a stall against the map
 * edge or a manual request, and let frames run. They judge the outcome by the reset counter, the
 * log message and the vehicle's pose. The expected place is the start marker until a checkpoint
 * has been passed, then the last one passed, facing the next.
 */
#include "game/race/vehicle_recovery.h"

#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "content/level_layout.h"
#include "content/level_scene.h"
#include "engine/input/input.h"
#include "engine/input/key_code.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/button.h"
#include "game/race/car_select_and_create.h"
#include "game/race/game_ui.h"
#include "game/race/waypoint.h"
#include "game/race/waypoint_controller.h"
#include "game/state/saved_keys.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"
#include "tests/game/race/race_fixture.h"

using namespace engine;

namespace {

// The first level's scene as the game builds it, its first start position, driven by the test.
class Recovery : public race_test::RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        // Must follow the base SetUp, which starts a fresh saved game, and precede the scene
        // build.
        game::SavedGame::SetCurrentLevelPosition(1);
        input = std::make_shared<ScriptedInput>();
        Input::SetSource(input);
        StartEngine({[](Scene& s) { content::BuildLevelSceneFromFile(s, content::LevelLayoutFile(2)); }});
        recovery = Active()->FindComponent<game::VehicleRecovery>();
        route = nullptr;
        Frames(2);
        vehicle = platform::VehiclePackage::CurrentVehicle();
        route = Active()->FindComponent<game::WaypointController>();
        // Past the countdown: the clock runs and the vehicle may be driven.
        Seconds(5.5f);
    }
    void TearDown() override {
        Input::SetSource(nullptr);
        RaceFixture::TearDown();
    }
    // Hides the base class's two-argument Seconds. The product is cut to whole frames at 60 per
    // second, so 5.5 gives 330.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f)); }
    void Place(const glm::vec3& position, const glm::quat& rotation = glm::quat(1, 0, 0, 0)) {
        vehicle->GetTransform()->SetPositionAndRotation(position, rotation);
        // Clearing both velocities keeps motion from before the move from carrying over into the
        // new pose.
        vehicle->Body()->SetVelocity({});
        vehicle->Body()->SetAngularVelocity({});
    }
    /// Holds the on-screen buttons so for that long, as a finger would.
    void Drive(const platform::DrivingInput& buttons, float seconds) {
        // The buttons are written again before every frame; a duration of 1/60 gives exactly one
        // frame.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            platform::VehiclePackage::CurrentControls()->SetButtons(buttons);
            Frames(1);
        }
    }
    glm::vec3 Position() const { return vehicle->GetTransform()->Position(); }
    // Counts from zero, while route->nextWP is 1 before any checkpoint is passed, so the next
    // checkpoint is at nextWP - 1.
    glm::vec3 Checkpoint(int index) const {
        return route->waypointList[static_cast<size_t>(index)].waypoint->GetTransform()->Position();
    }
    glm::vec3 StartMarker() const {
        return game::CarSelectAndCreate::Instance().StartPosition1->GetTransform()->Position();
    }
    /// The vehicle stands near `where` (level distance), upright, facing `toward`.
    void ExpectPutBackAt(const glm::vec3& where, const glm::vec3& toward) {
        const glm::vec3 p = Position();
        // Height is left out here, and the headings below are flattened too, so sloping ground
        // does not affect the result. A dot product above 0.95 allows about 18 degrees of error.
        EXPECT_LT(glm::distance(glm::vec2(p.x, p.z), glm::vec2(where.x, where.z)), 2.5f);
        EXPECT_GT(vehicle->GetTransform()->Up().y, 0.9f) << "upright";
        glm::vec3 ahead = toward - p;
        ahead.y = 0.0f;
        glm::vec3 forward = vehicle->GetTransform()->Forward();
        forward.y = 0.0f;
        EXPECT_GT(glm::dot(glm::normalize(ahead), glm::normalize(forward)), 0.95f)
            << "faces the next checkpoint";
    }
    float Clock() const { return game::CarSelectAndCreate::Instance().playerCurrentTime; }

    std::shared_ptr<ScriptedInput> input;
    game::VehicleRecovery* recovery = nullptr;
    game::WaypointController* route = nullptr;
    platform::VehicleController* vehicle = nullptr;
};

}  // namespace

TEST_F(Recovery, AFallenOrOverturnedVehicleIsPutBackAtTheStartFacingTheFirstCheckpoint) {
    ASSERT_TRUE(recovery && route && vehicle);
    ASSERT_EQ(route->nextWP, 1) << "no checkpoint passed yet";
    const glm::vec3 start = StartMarker();
    const float clock = Clock();
    ASSERT_GT(clock, 0.0f);

    // Moved 30 sideways as well as below the limit, so merely lifting the vehicle would not
    // satisfy the position check.
    Place({start.x + 30.0f, recovery->settings.fallBelowHeight - 5.0f, start.z});
    Seconds(1.0f);
    ExpectPutBackAt(start, Checkpoint(0));
    EXPECT_EQ(recovery->Resets(), 1);
    EXPECT_GT(Clock(), clock + 0.9f) << "the clock ran on through the reset";
    EXPECT_TRUE(mLog.Contains("vehicle put back on the route (it fell below the ground)"));

    // On its roof: left alone under three seconds, put back once they have passed.
    Place(Position() + glm::vec3(20.0f, 1.5f, 0.0f), glm::angleAxis(glm::pi<float>(), glm::vec3(0, 0, 1)));
    // 2.5 s stays short of the three-second limit; the next 1.5 s brings the total to 4 s, past
    // it.
    Seconds(2.5f);
    EXPECT_EQ(recovery->Resets(), 1);
    Seconds(1.5f);
    EXPECT_EQ(recovery->Resets(), 2);
    ExpectPutBackAt(start, Checkpoint(0));
    EXPECT_TRUE(mLog.Contains("vehicle put back on the route (it lay on its roof or side)"));
}

TEST_F(Recovery, TheMapEdgeStopsTheVehicleWhichIsThenStuckAndPutBackAtTheLastCheckpointPassed) {
    ASSERT_TRUE(recovery && route && vehicle);
    // Through the first checkpoint.
    Place(Checkpoint(0) + glm::vec3(0.0f, 0.5f, 0.0f));
    Seconds(0.5f);
    ASSERT_EQ(route->nextWP, 2);

    // Close to the east edge, full throttle toward it: the wall holds it on the map, and five
    // seconds after it stopped getting anywhere it counts as stuck.
    GameObject* wall = Active()->FindObject("MapEdge East");
    ASSERT_NE(wall, nullptr);
    const float inner = wall->GetTransform()->Position().x - 2.0f;
    const float z = Checkpoint(0).z;
    const float x = inner - 4.0f;
    // The 90 degree yaw turns forward from +z to +x, toward the east wall.
    Place({x, recovery->groundHeight(x, z) + 0.6f, z}, EulerToQuat({0.0f, 90.0f, 0.0f}));
    platform::DrivingInput full;
    full.throttle = 1.0f;
    // Four seconds is less than the five needed to count as stuck, so the counter must still be 0
    // afterwards.
    Drive(full, 4.0f);
    EXPECT_LT(Position().x, inner) << "still on the map";
    EXPECT_GT(Position().x, x + 1.0f) << "it drove up to the wall";
    EXPECT_EQ(recovery->Resets(), 0);
    // Steps one frame at a time and stops at the first reset; holding full throttle any longer
    // would drive the vehicle away from the checkpoint before its pose is checked. Six seconds is
    // the upper bound.
    for (int i = 0; i < 6 * 60 && recovery->Resets() == 0; ++i) {
        Drive(full, 1.0f / 60.0f);
    }
    EXPECT_EQ(recovery->Resets(), 1);
    EXPECT_TRUE(mLog.Contains("vehicle put back on the route (it was stuck)"));
    // Writes neutral buttons, since the full throttle set last would otherwise stay in force while
    // the vehicle settles.
    Drive({}, 0.5f);
    ExpectPutBackAt(Checkpoint(0), Checkpoint(1));
}

TEST_F(Recovery, TheResetButtonAndItsKeyPutTheVehicleBack) {
    ASSERT_TRUE(recovery && route && vehicle);
    const glm::vec3 start = StartMarker();
    // About 18 from the marker on the level, far outside the 2.5 that ExpectPutBackAt accepts, so
    // staying put cannot pass.
    const glm::vec3 away = start + glm::vec3(15.0f, 0.0f, 10.0f);
    Place({away.x, recovery->groundHeight(away.x, away.z) + 0.6f, away.z});
    Seconds(0.5f);
    GameObject* button = Active()->FindObject(content::race_buttons::ResetVehicle);
    ASSERT_NE(button, nullptr);
    // Calls the click handler directly, so the pointer and the button's place on screen play no
    // part.
    button->GetComponent<Button>()->onClick.Invoke();
    Seconds(1.0f);
    EXPECT_EQ(recovery->Resets(), 1);
    ExpectPutBackAt(start, Checkpoint(0));

    Place({away.x, recovery->groundHeight(away.x, away.z) + 0.6f, away.z});
    Seconds(0.5f);
    input->PressKey(KeyCode::Backspace);
    // The key is held for two frames, yet the count below must rise by just one: a held key is a
    // single request.
    Frames(2);
    input->ReleaseKey(KeyCode::Backspace);
    Seconds(1.0f);
    EXPECT_EQ(recovery->Resets(), 2);
    ExpectPutBackAt(start, Checkpoint(0));
}
