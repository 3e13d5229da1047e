/*
 * Keeps the one process-wide advertising service in a function-local static, built on first use
 * and not null after any replacement.
 */
#include "platform/ads/ad_service.h"

#include "platform/ads/local_ad_service.h"

namespace platform {

namespace {
std::unique_ptr<AdService>& Slot() {
    static std::unique_ptr<AdService> service = std::make_unique<LocalAdService>();
    return service;
}
}  // namespace

AdService& Ads() {
    return *Slot();
}

void SetAds(std::unique_ptr<AdService> service) {
    Slot() = service ? std::move(service) : std::make_unique<LocalAdService>();
}

}  // namespace platform
