#include "platform/sdl/sdl_input.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/driving_controls_ui.h"
#include "content/ui_builder.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "game/navigation/focus_navigator.h"
#include "platform/vehicle/controller_mode.h"
#include "platform/vehicle/driving_controls.h"
#include "tests/game/menu/menu_fixture.h"
#include "tests/platform/sdl/sdl_test_events.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using testing_support::SdlEvents;

namespace {

class SdlInputTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(mSdl.ok) << SDL_GetError();
        StartEngine({[](Scene&) {}});
        mInput = std::make_shared<platform::sdl::SdlInput>();
        // A 640 x 360 window drawn at twice its size, as on a high-density screen.
        mInput->SetWindowSize({640, 360}, {1280, 720});
        Input::SetSource(mInput);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        Input::SetSource(nullptr);
        mInput.reset();
    }
    /// One frame as the desktop runs it: the window pumps SDL's queue, then the engine samples.
    void Frame() {
        SdlEvents::Pump(*mInput);
        Frames(1);
    }

    SdlEvents mSdl;
    std::shared_ptr<platform::sdl::SdlInput> mInput;
};

}  // namespace

TEST_F(SdlInputTest, KeysMapToEngineCodesAndEachPressAndReleaseBetweenTwoFramesGetsAFrame) {
    struct Case {
        SDL_Keycode sdl;
        int engine;
    };
    const Case cases[] = {
        {SDLK_w, 'w'},
        {SDLK_s, 's'},
        {SDLK_a, 'a'},
        {SDLK_d, 'd'},
        {SDLK_r, 'r'},
        {SDLK_SPACE, KeyCode::Space},
        {SDLK_UP, KeyCode::UpArrow},
        {SDLK_DOWN, KeyCode::DownArrow},
        {SDLK_LEFT, KeyCode::LeftArrow},
        {SDLK_RIGHT, KeyCode::RightArrow},
        {SDLK_ESCAPE, KeyCode::Escape},
        {SDLK_RETURN, KeyCode::Return},
        {SDLK_KP_ENTER, KeyCode::Return},
        {SDLK_TAB, KeyCode::Tab},
        {SDLK_7, KeyCode::Alpha0 + 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sdl));
        SdlEvents::Key(c.sdl, true);
        Frame();
        EXPECT_TRUE(Input::GetKeyDown(c.engine));
        Frame();
        EXPECT_TRUE(Input::GetKey(c.engine));
        EXPECT_FALSE(Input::GetKeyDown(c.engine));
        SdlEvents::Key(c.sdl, false);
        Frame();
        EXPECT_TRUE(Input::GetKeyUp(c.engine));
        EXPECT_FALSE(Input::GetKey(c.engine));
    }

    // Several events of one key between two frames (a program typing into the window, a quick
    // finger): each press and each release still gets a frame of its own, in order. Per frame: the
    // Return events of its batch (d down, u up), and whether it reads down (D), up (U) or neither.
    const std::pair<const char*, char> frames[] = {
        {"du", 'D'}, {"", 'U'}, {"du", 'D'},  {"du", 'U'}, {"", 'D'}, {"", 'U'}, {"d", 'D'},
        {"ud", 'U'}, {"", 'D'}, {"udu", 'U'}, {"", 'D'},   {"", 'U'}, {"", '-'},
    };
    int frame = 0;
    for (const auto& [events, reads] : frames) {
        SCOPED_TRACE(++frame);
        for (const char* e = events; *e; ++e)
            SdlEvents::Key(SDLK_RETURN, *e == 'd');
        Frame();
        EXPECT_EQ(Input::GetKeyDown(KeyCode::Return), reads == 'D');
        EXPECT_EQ(Input::GetKeyUp(KeyCode::Return), reads == 'U');
    }

    // Function keys belong to the window; they are no engine key.
    SdlEvents::Key(SDLK_F12, true);
    Frame();
    int held = 0;
    for (int code = 0; code < 400; ++code)
        held += Input::GetKey(code) ? 1 : 0;
    EXPECT_EQ(held, 0);
}

TEST_F(SdlInputTest, TheMouseIsKey323AndTouchZeroInScreenPixelsFromTheBottomLeft) {
    SdlEvents::MouseMove(100, 60);
    Frame();
    // Window (100, 60) from the top-left of a 640 x 360 window drawn at 1280 x 720.
    EXPECT_EQ(Input::MousePosition(), glm::vec2(200, 600));
    EXPECT_EQ(Input::TouchCount(), 0);

    SdlEvents::MouseButton(100, 60, true);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetKey(323));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetTouch(0).fromMouse);

    SdlEvents::MouseMove(110, 60);
    SdlEvents::MouseMove(115, 50);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(30, 20));
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(0));

    SdlEvents::MouseButton(115, 50, false);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);

    // A click inside one frame: the button goes down in one frame and up in the next.
    SdlEvents::MouseButton(50, 50, true);
    SdlEvents::MouseButton(50, 50, false);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

    // The secondary button is a key, not a touch.
    SdlEvents::MouseButton(50, 50, true, SDL_BUTTON_RIGHT);
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(SdlInputTest, FingersAreSeveralTouchesScaledToTheDrawable) {
    SdlEvents::Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.5f);
    SdlEvents::Finger(SDL_FINGERDOWN, 42, 0.75f, 0.25f);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(320, 360));
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
    EXPECT_EQ(Input::GetTouch(1).position, glm::vec2(960, 540));
    EXPECT_FALSE(Input::GetTouch(0).fromMouse);
    EXPECT_FALSE(Input::GetMouseButton(0));

    SdlEvents::Finger(SDL_FINGERMOTION, 42, 0.8f, 0.25f);
    SdlEvents::Finger(SDL_FINGERUP, 9001, 0.25f, 0.5f);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
    EXPECT_NEAR(Input::GetTouch(1).deltaPosition.x, 64.0f, 1e-3f);

    // A new finger takes the freed id.
    SdlEvents::Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
}

TEST_F(SdlInputTest, PadsPlugInAndOutAndTheLastDeviceThatMovedDrives) {
    EXPECT_FALSE(Input::Gamepad().connected);
    testing_support::VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    Frame();
    EXPECT_EQ(mInput->PadCount(), 1);
    EXPECT_TRUE(Input::Gamepad().connected);
    EXPECT_TRUE(mLog.Contains(LogLevel::Info, "pad connected: "));

    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, -16384);
    pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    EXPECT_NEAR(Input::Gamepad().leftStick.x, 1.0f, 1e-3f);
    EXPECT_GT(Input::Gamepad().leftStick.y, 0.3f);  // pushed away from the player: up
    EXPECT_NEAR(Input::Gamepad().rightTrigger, 1.0f, 1e-3f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::PadSouth));

    // A stick resting inside its dead zone reads centred.
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 3000);
    Frame();
    EXPECT_EQ(Input::Gamepad().leftStick.y, 0.0f);

    // A key press hands the analogue controls back to the keyboard until the pad moves again.
    SdlEvents::Key(SDLK_w, true);
    Frame();
    EXPECT_EQ(Input::Gamepad().leftStick.x, 0.0f);
    EXPECT_EQ(Input::Gamepad().rightTrigger, 0.0f);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    Frame();
    EXPECT_NEAR(Input::Gamepad().leftStick.x, -1.0f, 1e-3f);

    // Pulled out while a button is held: the button lets go and the pad is gone.
    pad.Unplug();
    Frame();
    EXPECT_EQ(mInput->PadCount(), 0);
    EXPECT_FALSE(Input::Gamepad().connected);
    EXPECT_FALSE(Input::GetKey(KeyCode::PadSouth));
    EXPECT_EQ(Input::Gamepad().leftStick, glm::vec2(0));
    EXPECT_TRUE(mLog.Contains(LogLevel::Info, "pad disconnected: "));
}

TEST_F(SdlInputTest, MissingDevicesGiveOneInfoLineEach) {
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(mLog.Count("no pad"), 1);
    EXPECT_EQ(mLog.Count("no sensor"), 1);
    EXPECT_FALSE(Input::HasAccelerometer());
    EXPECT_EQ(Input::Acceleration(), glm::vec3(0, 0, -1));
}

namespace {

/// The race's driving controls fed from the real event pump, beside a button the player presses
/// during the race (as the pause button).
class SdlDrivingTest : public SdlInputTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(mSdl.ok) << SDL_GetError();
        platform::ResetControllerMode();
        StartEngine({[this](Scene& s) {
            s.CreateObject("EventSystem")->AddComponent<EventSystem>();
            s.CreateObject("DrivingControls")->AddComponent<platform::DrivingControls>();
            content::UiBuilder build(s);
            GameObject* raceScreen = build.Rect("RaceScreen", nullptr, {0, 0}, {1280, 720});
            GameObject* finish = build.Rect("FinishPanel1", nullptr, {0, 0}, {10, 10});
            finish->SetActive(false);
            content::BuildOnScreenDrivingControls(s, build, raceScreen, finish);
            build.MakeButton("Pause", raceScreen, {600, 600}, {80, 80}, "II", [this] { ++mClicks; });
        }});
        mInput = std::make_shared<platform::sdl::SdlInput>();
        mInput->SetWindowSize({1280, 720}, {1280, 720});
        Input::SetSource(mInput);
    }
    platform::DrivingInput Driving() { return platform::DrivingControls::Current()->Compose(); }

    int mClicks = 0;
};

}  // namespace

TEST_F(SdlDrivingTest, KeysClicksAndPadReachTheVehiclesDrivingInput) {
    SdlEvents::Key(SDLK_w, true);
    SdlEvents::Key(SDLK_LEFT, true);
    Frame();
    EXPECT_FLOAT_EQ(Driving().throttle, 1.0f);
    EXPECT_FLOAT_EQ(Driving().steer, -1.0f);
    SdlEvents::Key(SDLK_w, false);
    SdlEvents::Key(SDLK_LEFT, false);
    Frame();
    EXPECT_FLOAT_EQ(Driving().throttle, 0.0f);

    // The mouse on the on-screen gas pedal (1100..1250 x 30..250 from the bottom-left).
    SdlEvents::MouseButton(1175, 720 - 140, true);
    Frame();
    EXPECT_FLOAT_EQ(Driving().throttle, 1.0f);
    SdlEvents::MouseButton(1175, 720 - 140, false);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(Driving().throttle, 0.0f);

    testing_support::VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    Frame();
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    EXPECT_NEAR(Driving().steer, 1.0f, 1e-3f);
    EXPECT_NEAR(Driving().throttle, -1.0f, 1e-3f);  // the left trigger brakes, then reverses
    EXPECT_TRUE(Driving().handbrake);
}

// A layout switched while a key is held (two layouts and a switch key, as many players have) makes
// SDL release the key under the name it has in the new layout: S under Dvorak comes up as O, W under
// French as Z. The release must still let go of what the press held; a brake left held cancels W
// and the on-screen GAS, and a throttle left held drives the car on by itself.
TEST_F(SdlDrivingTest, AKeyReleasedAfterTheLayoutChangedLetsGoOfWhatItsPressHeld) {
    struct Case {
        SDL_Scancode physical;
        SDL_Keycode pressedAs, releasedAs;
        float throttleHeld;
    };
    for (const Case& c :
         {Case{SDL_SCANCODE_S, SDLK_s, SDLK_o, -1.0f}, Case{SDL_SCANCODE_W, SDLK_w, SDLK_z, 1.0f}}) {
        SCOPED_TRACE(SDL_GetKeyName(c.pressedAs));
        SdlEvents::Key(c.pressedAs, true, c.physical);
        Frame();
        EXPECT_FLOAT_EQ(Driving().throttle, c.throttleHeld);
        SDL_Event layout{};
        layout.type = SDL_KEYMAPCHANGED;
        SDL_PushEvent(&layout);
        SdlEvents::Key(c.releasedAs, false, c.physical);
        Frame();
        Frame();
        EXPECT_FLOAT_EQ(Driving().throttle, 0.0f);

        SdlEvents::Key(SDLK_w, true, SDL_SCANCODE_W);
        Frame();
        EXPECT_FLOAT_EQ(Driving().throttle, 1.0f) << "W";
        SdlEvents::Key(SDLK_w, false, SDL_SCANCODE_W);
        SdlEvents::MouseButton(1175, 720 - 140, true);  // on the on-screen gas pedal
        Frame();
        EXPECT_FLOAT_EQ(Driving().throttle, 1.0f) << "GAS";
        SdlEvents::MouseButton(1175, 720 - 140, false);
        Frame();
        Frame();
        EXPECT_FLOAT_EQ(Driving().throttle, 0.0f);
    }
}

// Lifting the pointer off the gas pedal and pressing a button at once (the mouse let go and clicked
// again within one frame, or one finger lifting as another lands) is a press of that button: the
// release of the pedal must not swallow it.
TEST_F(SdlDrivingTest, APressInTheFrameThatLetsGoOfThePedalStillClicksTheButton) {
    // The gas pedal at (1175, 140) and the button at (640, 640), from the bottom-left.
    struct Case {
        const char* name;
        std::function<void()> holdPedal, leavePedalPressButton, releaseButton;
    };
    const Case cases[] = {
        {"mouse", [] { SdlEvents::MouseButton(1175, 720 - 140, true); },
         [] {
             SdlEvents::MouseButton(1175, 720 - 140, false);
             SdlEvents::MouseMove(640, 720 - 640);
             SdlEvents::MouseButton(640, 720 - 640, true);
         },
         [] { SdlEvents::MouseButton(640, 720 - 640, false); }},
        {"fingers", [] { SdlEvents::Finger(SDL_FINGERDOWN, 5, 1175.0f / 1280, 1.0f - 140.0f / 720); },
         [] {
             SdlEvents::Finger(SDL_FINGERUP, 5, 1175.0f / 1280, 1.0f - 140.0f / 720);
             SdlEvents::Finger(SDL_FINGERDOWN, 6, 0.5f, 1.0f - 640.0f / 720);
         },
         [] { SdlEvents::Finger(SDL_FINGERUP, 6, 0.5f, 1.0f - 640.0f / 720); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mClicks = 0;
        c.holdPedal();
        Frame();
        Frame();
        ASSERT_FLOAT_EQ(Driving().throttle, 1.0f);
        c.leavePedalPressButton();
        Frame();
        Frame();
        EXPECT_FLOAT_EQ(Driving().throttle, 0.0f);
        c.releaseButton();
        Frame();
        Frame();
        EXPECT_EQ(mClicks, 1);
        EXPECT_FLOAT_EQ(Driving().throttle, 0.0f);
    }
}

namespace {

/// The real menu fed from the real event pump.
class SdlMenuTest : public testing_support::MenuFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(mSdl.ok) << SDL_GetError();
        MenuFixture::SetUp();
        Open();
        mSdlInput = std::make_shared<platform::sdl::SdlInput>();
        mSdlInput->SetWindowSize({1280, 720}, {1280, 720});
        Input::SetSource(mSdlInput);
    }
    /// One frame whose event batch holds those keys' presses (true) and releases (false), in order.
    void Batch(const std::vector<std::pair<SDL_Keycode, bool>>& keys) {
        for (const auto& [key, down] : keys)
            SdlEvents::Key(key, down);
        SdlEvents::Pump(*mSdlInput);
        Frames(1);
    }
    std::string Focused() {
        auto* navigator = Active()->FindComponent<game::FocusNavigator>();
        engine::Selectable* focus = navigator ? navigator->Focus() : nullptr;
        return focus ? focus->GetGameObject()->Name() : "";
    }

    SdlEvents mSdl;
    std::shared_ptr<platform::sdl::SdlInput> mSdlInput;
};

}  // namespace

// Shift+Tab moves back whichever frames its four key events fall into, and Tab after Shift has let
// go moves on: what counts is whether Shift was down when Tab went down.
TEST_F(SdlMenuTest, ShiftTabMovesBackHoweverItsKeysFallIntoFrames) {
    using Frame = std::vector<std::pair<SDL_Keycode, bool>>;
    constexpr bool kDown = true, kUp = false;
    const Frame tab = {{SDLK_TAB, kDown}, {SDLK_TAB, kUp}};
    const std::vector<Frame> shiftTab = {
        {{SDLK_LSHIFT, kDown}}, {{SDLK_TAB, kDown}}, {{SDLK_TAB, kUp}}, {{SDLK_LSHIFT, kUp}}};
    Batch({{SDLK_DOWN, kDown}, {SDLK_DOWN, kUp}});  // shows the focus
    const auto tapTab = [&] {
        Batch(tab);
        Batch({});
    };
    tapTab();
    const std::string before = Focused();
    tapTab();
    const std::string from = Focused();
    tapTab();
    const std::string after = Focused();
    for (const Frame& f : shiftTab)
        Batch(f);
    ASSERT_EQ(Focused(), from) << "Shift+Tab a frame per key";
    ASSERT_NE(before, from);
    ASSERT_NE(after, from);

    struct Case {
        const char* name;
        std::vector<Frame> frames;
        bool movesBack;
    };
    const Case cases[] = {
        {"all four in one frame",
         {{{SDLK_LSHIFT, kDown}, {SDLK_TAB, kDown}, {SDLK_TAB, kUp}, {SDLK_LSHIFT, kUp}}},
         true},
        {"Shift, then the rest in one frame",
         {{{SDLK_LSHIFT, kDown}}, {{SDLK_TAB, kDown}, {SDLK_TAB, kUp}, {SDLK_LSHIFT, kUp}}},
         true},
        {"Tab down as Shift lets go",
         {{{SDLK_RSHIFT, kDown}}, {{SDLK_TAB, kDown}, {SDLK_RSHIFT, kUp}}, {{SDLK_TAB, kUp}}},
         true},
        {"Shift let go just before Tab",
         {{{SDLK_LSHIFT, kDown}}, {{SDLK_LSHIFT, kUp}, {SDLK_TAB, kDown}}, {{SDLK_TAB, kUp}}},
         false},
        {"Shift tapped before Tab in one frame",
         {{{SDLK_LSHIFT, kDown}, {SDLK_LSHIFT, kUp}, {SDLK_TAB, kDown}, {SDLK_TAB, kUp}}},
         false},
        {"Shift pressed after Tab in one frame",
         {{{SDLK_TAB, kDown}, {SDLK_LSHIFT, kDown}}, {{SDLK_TAB, kUp}, {SDLK_LSHIFT, kUp}}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Frame& f : c.frames)
            Batch(f);
        Batch({});
        const std::string landed = Focused();
        EXPECT_EQ(landed, c.movesBack ? before : after);
        // Back to where each case starts, a frame per key.
        if (landed == before) {
            tapTab();
        } else if (landed == after) {
            for (const Frame& f : shiftTab)
                Batch(f);
        }
        ASSERT_EQ(Focused(), from);
    }
}
