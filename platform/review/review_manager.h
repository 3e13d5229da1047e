#pragma once

#include <functional>
#include <memory>

#include "platform/review/review_info.h"
#include "platform/review/review_operation.h"

namespace platform {

/// The platform's in-app review service, one manager per review attempt. The operations complete
/// on the main thread in a later frame; keep the manager alive until they are done.
class ReviewManager {
public:
    virtual ~ReviewManager() = default;
    /// Asks whether the review flow may be shown; completes with an error code and, without an
    /// error, the review information.
    virtual std::shared_ptr<ReviewOperation> RequestReviewFlow() = 0;
    /// Shows the review flow for information from a granted request; completes when the flow
    /// has ended (the player's answer is never revealed).
    virtual std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) = 0;
};

/// Makes a review manager of the service in use (the local one unless replaced).
std::unique_ptr<ReviewManager> CreateReviewManager();
/// Replaces the factory CreateReviewManager uses; an empty function restores the local service.
void SetReviewManagerFactory(std::function<std::unique_ptr<ReviewManager>()> factory);

}  // namespace platform
