#pragma once

#include <string>

#include "platform/ads/show_result.h"

namespace platform {

/// Receives the advertising service's reports, on the main thread at the start of a frame.
/// A listener must remove itself from the service before it is destroyed.
class AdListener {
public:
    virtual ~AdListener() = default;
    /// The placement can be shown now.
    virtual void OnAdReady(const std::string& placementId) = 0;
    /// Something went wrong (initialisation, showing); the message says what.
    virtual void OnAdError(const std::string& message) = 0;
    /// The advert of that placement started playing.
    virtual void OnAdStarted(const std::string& placementId) = 0;
    /// The advert of that placement ended (watched, skipped or failed).
    virtual void OnAdFinished(const std::string& placementId, ShowResult result) = 0;
};

}  // namespace platform
