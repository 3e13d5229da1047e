/*
 * Drives the local review manager through its two steps, a request that yields information and a
 * launch that uses it up. Both return operations that finish while the engine runs, so tests wait
 * with RunUntilDone before reading a result.
 */
#include "platform/review/local_review_manager.h"
#include "engine/core/routine.h"
#include "tests/support/engine_fixture.h"

using namespace platform;

namespace {
class LocalReviewService : public testing_support::EngineFixture {
protected:
    // Settings and counters are shared by all managers, so they are reset before and after each
    // test; otherwise a forced error or an old count would leak into the next one.
    void SetUp() override {
        ResetLocalReview();
        StartEngine({[](engine::Scene&) {}});
    }
    void TearDown() override {
        EngineFixture::TearDown();
        ResetLocalReview();
    }
    bool RunUntilDone(const std::shared_ptr<ReviewOperation>& op) {
        // The limit of 600 turns an operation that never finishes into a failed assertion instead
        // of an endless wait.
        return Eng().RunUntil([&] { return op->IsDone(); }, 600);
    }
};
}  // namespace

TEST_F(LocalReviewService, RequestThenLaunchCompletes) {
    auto manager = CreateReviewManager();
    auto request = manager->RequestReviewFlow();
    EXPECT_FALSE(request->IsDone());
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(request->Error(), ReviewError::NoError);
    ASSERT_TRUE(request->GetResult().has_value());

    auto launch = manager->LaunchReviewFlow(*request->GetResult());
    ASSERT_TRUE(RunUntilDone(launch));
    EXPECT_EQ(launch->Error(), ReviewError::NoError);
    EXPECT_EQ(LocalReviewCounters().launches, 1);

    // Information is good for one flow only, and made-up information is refused.
    auto again = manager->LaunchReviewFlow(*request->GetResult());
    auto forged = manager->LaunchReviewFlow(ReviewInfo{"forged"});
    ASSERT_TRUE(RunUntilDone(again));
    ASSERT_TRUE(RunUntilDone(forged));
    EXPECT_EQ(again->Error(), ReviewError::InvalidRequest);
    EXPECT_EQ(forged->Error(), ReviewError::InvalidRequest);
    // The reused and the forged information count as refusals.
    EXPECT_EQ(LocalReviewCounters().refusedLaunches, 2);
}

TEST_F(LocalReviewService, RequestsCanBeMadeToFail) {
    // Set before the request is made, which then finishes with this error and without a result.
    LocalReview().requestError = ReviewError::ServiceUnavailable;
    auto manager = CreateReviewManager();
    auto request = manager->RequestReviewFlow();
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(request->Error(), ReviewError::ServiceUnavailable);
    EXPECT_FALSE(request->GetResult().has_value());
    EXPECT_EQ(LocalReviewCounters().managersCreated, 1);
}
