/*
 * Tests how buttons, tilt and drag become one DrivingInput and how a vehicle obeys it. Compose
 * picks the sources by controller mode, and a spawned vehicle takes its input from the scene's
 * controls. The mode is kept outside the scene, while the controls go away with theirs. Tests call
 * Build before Controls or Spawn, and the driving ones must outlast the vehicle's five second
 * start hold.
 */
#include "platform/vehicle/driving_controls.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"
#include "tests/platform/vehicle/vehicle_test_scene.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using platform::DrivingControls;
using platform::DrivingInput;
using platform::VehicleController;
using platform::VehiclePackage;

namespace {

class DrivingControlsTest : public testing_support::EngineFixture {
protected:
    // The mode survives scenes and engines, so it is set to 0 on both sides of a test to keep the
    // order of tests from mattering.
    void SetUp() override { VehiclePackage::SetControllerMode(0); }
    void TearDown() override {
        EngineFixture::TearDown();
        VehiclePackage::SetControllerMode(0);
    }
    // Scene 0 holds the ground, the car template and the controls. Scene 1 is empty and serves as
    // the target of a scene change.
    void Build() {
        StartEngine({[](Scene& s) {
                         vehicle_test::FlatGround(s);
                         vehicle_test::CarTemplate(s);
                         s.CreateObject("controls")->AddComponent<DrivingControls>();
                     },
                     [](Scene&) {}});
    }
    DrivingControls* Controls() { return VehiclePackage::CurrentControls(); }
    // Needs a built scene: it copies the template named car and places the copy slightly above the
    // ground, unrotated.
    VehicleController* Spawn() {
        return Instantiate(Active()->FindObject("car"), {0, 0.8f, 0}, glm::quat(1, 0, 0, 0))
            ->GetComponent<VehicleController>();
    }
};

}  // namespace

TEST_F(DrivingControlsTest, EachControllerModeReadsItsOwnSources) {
    Build();
    DrivingControls* controls = Controls();
    ASSERT_NE(controls, nullptr);
    // All three sources get different values at once, so a mode that reads the wrong one gives a
    // wrong number.
    DrivingInput buttons;
    buttons.throttle = 1.0f;
    buttons.steer = -1.0f;
    buttons.handbrake = true;
    controls->SetButtons(buttons);
    controls->SetTilt(0.3f);
    controls->SetDrag({0.5f, -0.8f});
    // Mode 0 steers with the buttons, 1 with tilt, 2 and 3 with drag. Throttle comes from the
    // buttons except in mode 3, which takes it from the drag: (0.8 - 0.05) / 0.95 is about 0.79,
    // with the drag's sign. The handbrake is the button's in all four.
    struct Case {
        int mode;
        float steer, throttle;
    };
    // Tilt: (0.3 - 0.05) / 0.95 * 2; drag axes lose their 0.05 dead zone the same way.
    for (Case c : {Case{0, -1.0f, 1.0f}, Case{1, 0.25f / 0.95f * 2.0f, 1.0f}, Case{2, 0.45f / 0.95f, 1.0f},
                   Case{3, 0.45f / 0.95f, -0.75f / 0.95f}}) {
        VehiclePackage::SetControllerMode(c.mode);
        EXPECT_EQ(VehiclePackage::ControllerMode(), c.mode);
        DrivingInput input = controls->Compose();
        EXPECT_NEAR(input.steer, c.steer, 1e-4f) << "mode " << c.mode;
        EXPECT_NEAR(input.throttle, c.throttle, 1e-4f) << "mode " << c.mode;
        EXPECT_TRUE(input.handbrake) << "mode " << c.mode;
    }
    // Out-of-range modes are refused and the mode in force stays.
    for (int bad : {-1, 4}) {
        VehiclePackage::SetControllerMode(bad);
        // The loop above ended with mode 3, so that is the mode in force.
        EXPECT_EQ(VehiclePackage::ControllerMode(), 3);
    }
    EXPECT_TRUE(mLog.Contains(LogLevel::Warning, "controller mode 4"));
    // Small tilts and drags count as centred; big ones are clamped.
    VehiclePackage::SetControllerMode(1);
    controls->SetTilt(0.04f);
    // 0.04 is inside the 0.05 dead zone. The tilt of -3 below would give about -6.2 and is clamped
    // to -1.
    EXPECT_FLOAT_EQ(controls->Compose().steer, 0.0f);
    controls->SetTilt(-3.0f);
    EXPECT_FLOAT_EQ(controls->Compose().steer, -1.0f);
    VehiclePackage::SetControllerMode(3);
    controls->ReleaseDrag();
    // The throttle button is still held at 1; mode 3 ignores it, so letting go of the drag gives
    // zero.
    EXPECT_FLOAT_EQ(controls->Compose().throttle, 0.0f);
}

TEST_F(DrivingControlsTest, ModeIsKeptAcrossScenes) {
    Build();
    VehiclePackage::SetControllerMode(2);
    Eng().Scenes().LoadScene(1);
    // The load takes effect while frames run, so the old controls are looked up after them.
    Frames(2);
    EXPECT_EQ(VehiclePackage::CurrentControls(), nullptr);  // its scene is gone
    EXPECT_EQ(VehiclePackage::ControllerMode(), 2);
}

TEST_F(DrivingControlsTest, TheVehicleDrivesWithTheControlsInput) {
    Build();
    VehicleController* car = Spawn();
    DrivingInput buttons;
    buttons.throttle = 1.0f;
    Controls()->SetButtons(buttons);
    car->SetInput(DrivingInput{});  // ignored while controls exist
    // Eight seconds are five of start hold and three of driving.
    Frames(60 * 8);
    EXPECT_GT(car->GetTransform()->Position().z, 10.0f);
    EXPECT_FLOAT_EQ(car->AppliedInput().throttle, 1.0f);
}

TEST_F(DrivingControlsTest, FinishHandBrakeFreezesTheVehicleOnceTheHoldIsOver) {
    Build();
    VehicleController* car = Spawn();
    DrivingInput buttons;
    buttons.throttle = 1.0f;
    Controls()->SetButtons(buttons);
    Controls()->FinishHandBrake = true;
    // One second in, the hold is still on: the handbrake is applied, but the body stays dynamic.
    Frames(60);
    // During the start hold the flag changes nothing yet.
    EXPECT_FALSE(car->Body()->IsKinematic());
    EXPECT_TRUE(car->AppliedInput().handbrake);
    // Six seconds have now passed, so the hold is over and the flag makes the body kinematic.
    Frames(60 * 5);
    EXPECT_TRUE(car->Body()->IsKinematic());
    glm::vec3 frozen = car->GetTransform()->Position();
    // Someone releases the body: the controls freeze it again the next frame.
    car->Body()->SetIsKinematic(false);
    Frames(1);
    EXPECT_TRUE(car->Body()->IsKinematic());
    Frames(120);
    EXPECT_LT(glm::length(car->GetTransform()->Position() - frozen), 0.01f);
    // The button still asks for full throttle; the finish overrides it.
    EXPECT_FLOAT_EQ(car->AppliedInput().throttle, 0.0f);
}

TEST_F(DrivingControlsTest, CombinedSourcesAddAndClamp) {
    // The fields are throttle, steer, brake and handbrake. Throttle 1 + 0.5 and steer 0.5 + 0.8
    // both exceed 1 and are clamped. Brake takes the larger value, 0.7 and not the sum 0.9, and
    // one handbrake is enough.
    DrivingInput keys{1.0f, 0.5f, 0.2f, false};
    DrivingInput touch{0.5f, 0.8f, 0.7f, true};
    DrivingInput both = DrivingInput::Combine(keys, touch);
    EXPECT_FLOAT_EQ(both.throttle, 1.0f);
    EXPECT_FLOAT_EQ(both.steer, 1.0f);
    EXPECT_FLOAT_EQ(both.brake, 0.7f);
    EXPECT_TRUE(both.handbrake);
    // Throttle and steer are limited to -1 to 1, while brake has no negative side: -2 becomes 0.
    DrivingInput wild{-7.0f, 3.0f, -2.0f, false};
    DrivingInput clamped = wild.Clamped();
    EXPECT_FLOAT_EQ(clamped.throttle, -1.0f);
    EXPECT_FLOAT_EQ(clamped.steer, 1.0f);
    EXPECT_FLOAT_EQ(clamped.brake, 0.0f);
}
