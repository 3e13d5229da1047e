/*
 * Checks destruction after a delay by ticking the engine in steps of 0.1 s and counting the frames
 * until a handle to the object reads absent. The delay runs on scaled time, and a copy takes it
 * over from its original.
 */
#include "engine/scene/delayed_destroy.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

class DelayedDestroyTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        StartEngine({[](Scene& s) {
            s.CreateObject("a");
            s.CreateObject("b");
        }});
    }
    // Frames of 0.1 s until the object is gone; the count, or -1 after 50.
    int FramesUntilGone(const Ref<GameObject>& object) {
        for (int i = 1; i <= 50; ++i) {
            Eng().Tick(0.1f);
            if (!object)
                return i;
        }
        return -1;
    }
};

}  // namespace

TEST_F(DelayedDestroyTest, GoesOnceTheDelayHasPassed) {
    Eng().Tick(0.1f);
    Ref<GameObject> a(Active()->FindObject("a"));
    // Four more frames reach 0.4 s, short of 0.45; the fifth reaches 0.5 s and the object goes.
    DestroyAfter(a.Get(), 0.45);
    EXPECT_EQ(FramesUntilGone(a), 5);
}

TEST_F(DelayedDestroyTest, NoDelayGoesAtTheEndOfTheFrameAndTheEarlierDeadlineHolds) {
    Ref<GameObject> a(Active()->FindObject("a"));
    Ref<GameObject> b(Active()->FindObject("b"));
    DestroyAfter(a.Get(), 0.0);
    EXPECT_FALSE(a);  // handles read absent at once, like Destroy
    DestroyAfter(b.Get(), 0.25);
    // The later deadline must not replace the first one: 0.25 s is passed in the third frame, at
    // 0.3 s.
    DestroyAfter(b.Get(), 5.0);
    EXPECT_EQ(FramesUntilGone(b), 3);
    DestroyAfter(nullptr, 1.0);
}

TEST_F(DelayedDestroyTest, ACopyKeepsTheDeadlineAndAPauseHoldsIt) {
    Ref<GameObject> a(Active()->FindObject("a"));
    DestroyAfter(a.Get(), 0.3);
    Ref<GameObject> copy(Instantiate(a.Get()));
    // Ten frames pass here without counting toward the 0.3 s. Three frames remain after the pause,
    // for the copy too, which had no DestroyAfter call of its own.
    Time::SetTimeScale(0.0f);
    for (int i = 0; i < 10; ++i)
        Eng().Tick(0.1f);
    EXPECT_TRUE(a);
    EXPECT_TRUE(copy);
    Time::SetTimeScale(1.0f);
    EXPECT_EQ(FramesUntilGone(copy), 3);
    EXPECT_FALSE(a);
}
