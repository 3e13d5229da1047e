#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/frame_pump.h"
#include "platform/review/review_manager.h"

namespace platform {

/// Behaviour of the local review service, shared by every local manager (tests set it).
struct LocalReviewSettings {
    /// Seconds (unscaled) a request takes.
    double requestSeconds = 0.3;
    /// Seconds (unscaled) the review flow stays open once launched.
    double launchSeconds = 2.0;
    /// The error code requests complete with.
    ReviewError requestError = ReviewError::NoError;
};

/// What the local review service has done in this run.
struct LocalReviewStats {
    int managersCreated = 0;
    int requests = 0;
    int launches = 0;
    /// Launches refused because their information came from no granted request.
    int refusedLaunches = 0;
};

/// The process-wide settings and counters of the local review service.
LocalReviewSettings& LocalReview();
LocalReviewStats& LocalReviewCounters();
/// Default settings and zero counters.
void ResetLocalReview();
/// Review flows launched and not yet closed: a front end shows its review dialog while one is open.
int LocalReviewFlowsOpen();
/// The player answered the review dialog (rate or later): every open flow closes at the next frame,
/// whatever time it had left.
void AnswerLocalReviewFlow();

/// A review service without a store: a request completes after a short time with the configured
/// error code and, without an error, review information; a launch with that information completes
/// when the flow closes (the player answers, or launchSeconds pass); a launch with other
/// information completes with InvalidRequest.
class LocalReviewManager : public ReviewManager {
public:
    LocalReviewManager();
    ~LocalReviewManager() override;
    LocalReviewManager(const LocalReviewManager&) = delete;
    LocalReviewManager& operator=(const LocalReviewManager&) = delete;

    std::shared_ptr<ReviewOperation> RequestReviewFlow() override;
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) override;

private:
    struct Pending {
        std::shared_ptr<ReviewOperation> operation;
        double due = 0.0;
        ReviewError error = ReviewError::NoError;
        std::optional<ReviewInfo> result;
        bool flow = false;  // a launched review flow, open until answered or due
        int answers = 0;    // answers given before the launch
    };
    void Step();
    engine::FramePump mPump;
    std::vector<Pending> mPending;
    std::vector<std::string> mGranted;
};

}  // namespace platform
