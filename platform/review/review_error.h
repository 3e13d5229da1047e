#pragma once

namespace platform {

/// Error codes of the review service; 0 means no error.
enum class ReviewError : int {
    NoError = 0,
    /// The store or its review service is missing or not reachable.
    ServiceUnavailable = 1,
    /// The request or the review information is not valid (a launch without a granted request).
    InvalidRequest = 2,
    /// The service failed inside.
    InternalError = 3,
};

}  // namespace platform
