/*
 * Checks that a FramePump calls its function once per engine frame. It attaches only when Ensure
 * finds an engine, needs Ensure again after that engine is replaced, and stops when destroyed.
 */
#include "engine/core/frame_pump.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {
class FramePumpTest : public testing_support::EngineFixture {};
}  // namespace

TEST_F(FramePumpTest, RunsOncePerFrameFollowsNewEnginesAndStopsWhenDestroyed) {
    int steps = 0;
    auto pump = std::make_unique<FramePump>([&] { ++steps; });
    pump->Ensure();  // no engine: nothing to attach to
    EXPECT_FALSE(pump->Attached());

    StartEngine({[](Scene&) {}});
    pump->Ensure();
    // Repeating Ensure must not attach twice, or three frames would count six steps.
    pump->Ensure();
    Frames(3);
    EXPECT_EQ(steps, 3);

    mEngine.reset();
    EXPECT_FALSE(pump->Attached());
    StartEngine({[](Scene&) {}});
    Frames(2);
    EXPECT_EQ(steps, 3);
    pump->Ensure();
    Frames(2);
    EXPECT_EQ(steps, 5);

    pump.reset();
    Frames(2);
    EXPECT_EQ(steps, 5);
}
