#include "game/race/on_screen_driving_controls.h"

#include <memory>

#include "content/driving_controls_ui.h"
#include "content/ui_builder.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/flow/fade_load_sequence.h"
#include "platform/vehicle/controller_mode.h"
#include "platform/vehicle/driving_controls.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using platform::DrivingControls;

namespace {

int gUnderClicks = 0;

// Centres of the mode-0 widgets as the race screen lays them out.
constexpr glm::vec2 kLeft{105, 105};
constexpr glm::vec2 kRight{275, 105};
constexpr glm::vec2 kBrake{1005, 105};
constexpr glm::vec2 kGas{1175, 140};
constexpr glm::vec2 kHandbrake{1005, 240};

/// A race screen with the on-screen controls over a button that covers the whole screen, the
/// driving controls they feed, and a finish panel.
class OnScreenControls : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        gUnderClicks = 0;
        platform::ResetControllerMode();
        StartEngine({[this](Scene& s) {
            s.CreateObject("EventSystem")->AddComponent<EventSystem>();
            s.CreateObject("DrivingControls")->AddComponent<DrivingControls>();
            content::UiBuilder build(s);
            GameObject* canvas = build.Rect("Canvas", nullptr, {0, 0}, {1280, 720});
            // The ground, as far as the pointer is concerned: a press that falls through clicks it.
            build.MakeButton("Under", canvas, {0, 0}, {1280, 720}, "", [] { ++gUnderClicks; });
            GameObject* raceScreen = build.Rect("RaceScreen", canvas, {0, 0}, {1280, 720});
            finish = build.Rect("FinishPanel1", canvas, {240, 100}, {800, 520});
            finish->SetActive(false);
            controls = content::BuildOnScreenDrivingControls(s, build, raceScreen, finish);
        }});
        input = std::make_shared<ScriptedInput>();
        Input::SetSource(input);
        Frames(1);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        Input::SetSource(nullptr);
        platform::ResetControllerMode();
    }
    platform::DrivingInput Driving() { return DrivingControls::Current()->Compose(); }
    /// A finger down on a point for a frame, then lifted for a frame.
    void Tap(int finger, glm::vec2 at) {
        input->TouchBegin(finger, at);
        Frames(1);
        input->TouchEnd(finger);
        Frames(1);
    }

    std::shared_ptr<ScriptedInput> input;
    GameObject* finish = nullptr;
    game::OnScreenDrivingControls* controls = nullptr;
};

}  // namespace

TEST_F(OnScreenControls, ButtonModeWidgetsDriveSeveralFingersAtOnceAndNoPressFallsThrough) {
    struct Case {
        glm::vec2 at;
        float throttle, steer;
        bool handbrake;
    };
    const Case cases[] = {{kGas, 1, 0, false},
                          {kBrake, -1, 0, false},
                          {kLeft, 0, -1, false},
                          {kRight, 0, 1, false},
                          {kHandbrake, 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        input->TouchBegin(1, c.at);
        Frames(1);
        EXPECT_FLOAT_EQ(Driving().throttle, c.throttle);
        EXPECT_FLOAT_EQ(Driving().steer, c.steer);
        EXPECT_EQ(Driving().handbrake, c.handbrake);
        input->TouchEnd(1);
        Frames(2);
        EXPECT_FLOAT_EQ(Driving().throttle, 0.0f);
        EXPECT_FLOAT_EQ(Driving().steer, 0.0f);
    }
    // Gas and right with two fingers; the mouse (a source without touches of its own) on the
    // handbrake.
    input->TouchBegin(1, kGas);
    input->TouchBegin(2, kRight);
    input->SetPointer(kHandbrake);
    input->PressKey(KeyCode::Mouse0);
    Frames(1);
    EXPECT_FLOAT_EQ(Driving().throttle, 1.0f);
    EXPECT_FLOAT_EQ(Driving().steer, 1.0f);
    EXPECT_TRUE(Driving().handbrake);
    input->TouchEnd(1);
    input->TouchEnd(2);
    input->ReleaseKey(KeyCode::Mouse0);
    Frames(2);

    // None of those presses reached the button under the controls; a tap beside them does.
    EXPECT_EQ(gUnderClicks, 0);
    Tap(3, {640, 400});
    EXPECT_EQ(gUnderClicks, 1);
}

TEST_F(OnScreenControls, KeysDriveInEveryModeAndTiltModeSteersFromThemWithoutASensor) {
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        DrivingControls::SetControllerMode(mode);
        input->PressKey('w');
        input->PressKey(KeyCode::RightArrow);
        Frames(1);
        EXPECT_FLOAT_EQ(Driving().throttle, 1.0f);
        EXPECT_FLOAT_EQ(Driving().steer, 1.0f);
        input->ReleaseKey('w');
        input->ReleaseKey(KeyCode::RightArrow);
        input->PressKey(KeyCode::DownArrow);
        input->PressKey('a');
        input->PressKey(KeyCode::Space);
        Frames(1);
        EXPECT_FLOAT_EQ(Driving().throttle, -1.0f);
        EXPECT_FLOAT_EQ(Driving().steer, -1.0f);
        EXPECT_TRUE(Driving().handbrake);
        // The handbrake key lights the HAND widget as a finger on it would.
        RectTransform* hand = controls->modes[static_cast<size_t>(mode)].handbrake.Get();
        ASSERT_NE(hand, nullptr);
        EXPECT_EQ(hand->GetGameObject()->GetComponent<Image>()->Color(), controls->settings.heldColor);
        input->ReleaseKey(KeyCode::DownArrow);
        input->ReleaseKey('a');
        input->ReleaseKey(KeyCode::Space);
        Frames(1);
        EXPECT_FLOAT_EQ(Driving().throttle, 0.0f);
        EXPECT_FLOAT_EQ(Driving().steer, 0.0f);
        EXPECT_FALSE(Driving().handbrake);
        EXPECT_EQ(hand->GetGameObject()->GetComponent<Image>()->Color(), controls->settings.restColor);
    }
}

TEST_F(OnScreenControls, TheJoystickFollowsItsFingerAndOnlyItsOwn) {
    DrivingControls::SetControllerMode(3);
    Frames(1);
    // The joystick's area is 280 pixels square from (30, 30): its centre is (170, 170).
    input->TouchBegin(1, {170, 170});
    Frames(1);
    input->TouchMove(1, {170 + 140, 170 + 70});
    Frames(1);
    // Past the rim the stick stays on it: (1, 0.5) of the radius reads as its direction at full travel.
    EXPECT_NEAR(Driving().steer, 0.89f, 0.02f);
    EXPECT_NEAR(Driving().throttle, 0.42f, 0.02f);
    // Dragged far outside the area the stick stays at full travel.
    input->TouchMove(1, {170, 700});
    Frames(1);
    EXPECT_NEAR(Driving().throttle, 1.0f, 1e-3f);
    // A second finger landing elsewhere does not take the stick.
    input->TouchBegin(2, {900, 600});
    Frames(1);
    EXPECT_NEAR(Driving().throttle, 1.0f, 1e-3f);
    input->TouchEnd(1);
    Frames(1);
    EXPECT_FLOAT_EQ(Driving().throttle, 0.0f);
    EXPECT_FLOAT_EQ(Driving().steer, 0.0f);
    EXPECT_EQ(gUnderClicks, 0);
}

TEST_F(OnScreenControls, TheFinishPanelHidesThemAndAnIdlePlayerLeavesOtherFeedersAlone) {
    GameObject* root = Active()->FindObject("DrivingControlsUI");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->ActiveInHierarchy());
    EXPECT_TRUE(Active()->FindObject("ButtonControls")->ActiveInHierarchy());
    EXPECT_FALSE(Active()->FindObject("WheelControls")->ActiveInHierarchy());

    // Another feeder (the autopilot) sets the buttons; a player holding nothing does not undo it.
    platform::DrivingInput pilot;
    pilot.throttle = 0.5f;
    DrivingControls::Current()->SetButtons(pilot);
    Frames(3);
    EXPECT_FLOAT_EQ(Driving().throttle, 0.5f);

    finish->SetActive(true);
    Frames(1);
    EXPECT_FALSE(root->ActiveInHierarchy());
    // The hidden gas pedal takes no press: the press goes to what is under it.
    Tap(1, kGas);
    EXPECT_FLOAT_EQ(Driving().throttle, 0.5f);
    EXPECT_EQ(gUnderClicks, 1);
}

TEST_F(OnScreenControls, WhileTheRaceFadesOutFingersPressNothing) {
    auto* fade = Active()->CreateObject("FadeBackGround")->AddComponent<Animator>();
    controls->fade = fade;
    fade->SetBool(game::kFadeOutParameter, true);
    input->TouchBegin(1, kGas);
    Frames(2);
    EXPECT_FLOAT_EQ(Driving().throttle, 0.0f) << "the gas under the fade";
    EXPECT_FLOAT_EQ(controls->OnScreenInput().throttle, 0.0f);
    fade->SetBool(game::kFadeOutParameter, false);
    Frames(1);
    EXPECT_FLOAT_EQ(Driving().throttle, 1.0f) << "held on once the screen clears";
    input->TouchEnd(1);
    Frames(1);
}
