#pragma once

#include <optional>

#include "engine/core/async_operation.h"
#include "platform/review/review_error.h"
#include "platform/review/review_info.h"

namespace platform {

/// A review-service call in progress. Once done it holds an error code (0 means no error) and,
/// for a granted request, the review information. Wait for it with engine::WaitForOperation.
class ReviewOperation : public engine::AsyncOperation {
public:
    ReviewError Error() const { return mError; }
    /// The review information of a granted request; empty otherwise.
    const std::optional<ReviewInfo>& GetResult() const { return mResult; }

    /// Service side: ends the operation.
    void Complete(ReviewError error, std::optional<ReviewInfo> result = std::nullopt) {
        mError = error;
        mResult = std::move(result);
        MarkDone();
    }

private:
    ReviewError mError = ReviewError::NoError;
    std::optional<ReviewInfo> mResult;
};

}  // namespace platform
