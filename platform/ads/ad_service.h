#pragma once

#include <memory>
#include <string>

#include "platform/ads/ad_listener.h"

namespace platform {

/// The advertising service the game talks to. The game identifier is a setting of seven decimal
/// digits (see AdSettings); the placement of the rewarded video is "rewardedVideo".
class AdService {
public:
    virtual ~AdService() = default;

    /// Listeners receive every report from then on; adding one twice adds it once.
    virtual void AddListener(AdListener* listener) = 0;
    virtual void RemoveListener(AdListener* listener) = 0;
    /// Starts the service for a game identifier; testMode asks for test adverts. Placements become
    /// ready some time later (reported to the listeners). Only the first successful call counts.
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool IsInitialized() const = 0;
    /// True when an advert of that placement can be shown now.
    virtual bool IsReady(const std::string& placementId) const = 0;
    /// Shows an advert of that placement; the outcome comes as reports. Showing a placement that
    /// is not ready reports an error and a failed finish.
    virtual void Show(const std::string& placementId) = 0;
};

/// The process-wide advertising service (a LocalAdService until replaced).
AdService& Ads();
/// Replaces the process-wide service; null puts a fresh LocalAdService with default settings in
/// place (tests use it to start clean).
void SetAds(std::unique_ptr<AdService> service);

}  // namespace platform
