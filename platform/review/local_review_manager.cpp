/*
 * Imitates a review service inside the process: each call queues a Pending entry with a due time
 * in unscaled seconds, and Step, run by the frame pump, completes the entries that are due. A
 * request without an error grants a token, which a launch must present and uses up. Settings and
 * counters are process-wide, but granted tokens belong to one manager, so a launch has to go
 * through the manager that granted its token.
 */
#include "platform/review/local_review_manager.h"

#include <algorithm>

#include "engine/time/time.h"

namespace platform {

namespace {
int gNextToken = 0;
int gOpenFlows = 0;
int gAnswers = 0;
}  // namespace

int LocalReviewFlowsOpen() {
    return gOpenFlows;
}

void AnswerLocalReviewFlow() {
    ++gAnswers;
}

LocalReviewSettings& LocalReview() {
    static LocalReviewSettings settings;
    return settings;
}

LocalReviewStats& LocalReviewCounters() {
    static LocalReviewStats stats;
    return stats;
}

// The token and answer counters keep running: tokens stay unique, and a flow still pending does
// not mistake the reset for an answer.
void ResetLocalReview() {
    LocalReview() = LocalReviewSettings{};
    LocalReviewCounters() = LocalReviewStats{};
    gOpenFlows = 0;
}

LocalReviewManager::LocalReviewManager() : mPump([this] { Step(); }) {
    ++LocalReviewCounters().managersCreated;
}

LocalReviewManager::~LocalReviewManager() {
    for (const Pending& p : mPending) {
        if (p.flow)
            gOpenFlows = std::max(gOpenFlows - 1, 0);
    }
}

std::shared_ptr<ReviewOperation> LocalReviewManager::RequestReviewFlow() {
    ++LocalReviewCounters().requests;
    auto operation = std::make_shared<ReviewOperation>();
    Pending p{operation, engine::Time::UnscaledNow() + LocalReview().requestSeconds,
              LocalReview().requestError, std::nullopt};
    if (p.error == ReviewError::NoError) {
        std::string token = "review-" + std::to_string(++gNextToken);
        mGranted.push_back(token);
        p.result = ReviewInfo{token};
    }
    mPending.push_back(std::move(p));
    mPump.Ensure();
    return operation;
}

std::shared_ptr<ReviewOperation> LocalReviewManager::LaunchReviewFlow(const ReviewInfo& info) {
    auto operation = std::make_shared<ReviewOperation>();
    Pending p{operation, engine::Time::UnscaledNow() + LocalReview().launchSeconds, ReviewError::NoError,
              std::nullopt};
    auto granted = std::find(mGranted.begin(), mGranted.end(), info.token);
    if (info.token.empty() || granted == mGranted.end()) {
        ++LocalReviewCounters().refusedLaunches;
        p.error = ReviewError::InvalidRequest;
        // Due at once, yet still completed by Step, so the caller holds the operation before it
        // ends.
        p.due = engine::Time::UnscaledNow();
    } else {
        // A granted request is good for one flow.
        mGranted.erase(granted);
        ++LocalReviewCounters().launches;
        p.flow = true;
        // Step closes the flow once the count differs from this one, so answers given before the
        // launch do not count.
        p.answers = gAnswers;
        ++gOpenFlows;
    }
    mPending.push_back(std::move(p));
    mPump.Ensure();
    return operation;
}

void LocalReviewManager::Step() {
    double now = engine::Time::UnscaledNow();
    std::vector<Pending> due;
    for (auto it = mPending.begin(); it != mPending.end();) {
        if (it->due <= now || (it->flow && it->answers != gAnswers)) {
            if (it->flow)
                gOpenFlows = std::max(gOpenFlows - 1, 0);
            due.push_back(std::move(*it));
            it = mPending.erase(it);
        } else {
            ++it;
        }
    }
    // Completed only after the loop: a new request made in response would grow mPending and
    // invalidate its iterator.
    for (Pending& p : due)
        p.operation->Complete(p.error, std::move(p.result));
}

}  // namespace platform
