/*
 * Checks that keys, pointer, acceleration and touches are sampled from a scripted source once a
 * frame. A test changes the source, runs a frame with Frames, then reads the static Input
 * functions, so a change made between frames shows up after the next Frames call. Key edges last
 * for one frame, which makes the number of frames run part of the checks.
 */
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

class InputTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        StartEngine({[](Scene&) {}});
        // Set after the engine is made, so sampling runs at the start of every frame from now on.
        mInput = std::make_shared<ScriptedInput>();
        Input::SetSource(mInput);
    }
    // The engine stops first, so no frame runs after the source is taken away. Input is static and
    // would otherwise keep this source into the next test.
    void TearDown() override {
        EngineFixture::TearDown();
        Input::SetSource(nullptr);
    }
    std::shared_ptr<ScriptedInput> mInput;
};

}  // namespace

TEST_F(InputTest, KeysReportEdgesOnceAndTheMouseButtonIsKey323) {
    mInput->PressKey(KeyCode::Mouse0);
    mInput->PressKey(KeyCode::Letter('W'));
    Frames(1);
    EXPECT_EQ(KeyCode::Mouse0, 323);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetKeyDown(323));
    // The key pressed as the letter W is read back by the lower-case code 'w'.
    EXPECT_TRUE(Input::GetKey('w'));
    Frames(1);
    EXPECT_TRUE(Input::GetKey(323));
    EXPECT_FALSE(Input::GetKeyDown(323));
    mInput->ReleaseKey(KeyCode::Mouse0);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(7));
}

TEST_F(InputTest, TouchesGoThroughTheirPhasesWithMovementSinceTheLastFrame) {
    mInput->TouchBegin(4, {100, 100});
    Frames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(0));

    mInput->TouchMove(4, {103, 100});
    mInput->TouchMove(4, {105, 99});  // two moves within one frame add up
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // From (100, 100) to (105, 99), measured from the last frame's position and not from the last
    // move.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(5, -1));

    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(0));

    mInput->TouchBegin(9, {10, 10});
    Frames(1);
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 9);

    // A lifted or cancelled touch stays listed for one frame to show its last phase, and is gone
    // in the next.
    mInput->TouchEnd(4);
    mInput->TouchCancel(9);
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
    Frames(1);
    EXPECT_EQ(Input::TouchCount(), 0);
    Input::GetTouch(0);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "touch index 0 is out of range"));
}

TEST_F(InputTest, EveryReaderInAFrameSeesTheSameStateAndSourcesCanBeSwapped) {
    mInput->SetAcceleration({0.5f, 0, -0.8f});
    mInput->SetPointer({7, 8});
    Frames(1);
    mInput->SetPointer({9, 9});  // seen from the next frame only
    EXPECT_EQ(Input::MousePosition(), glm::vec2(7, 8));
    EXPECT_EQ(Input::Acceleration(), glm::vec3(0.5f, 0, -0.8f));
    // Without a source, input falls back to rest values: pointer at zero, acceleration (0, 0, -1).
    Input::SetSource(nullptr);
    Frames(1);
    EXPECT_EQ(Input::MousePosition(), glm::vec2(0));
    EXPECT_EQ(Input::Acceleration(), glm::vec3(0, 0, -1));
}
