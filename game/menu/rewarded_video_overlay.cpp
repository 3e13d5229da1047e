/*
 * Mirrors the local advertising service on screen by polling it in each update. The service's
 * showing state decides visibility, and its clock drives the countdown, the bar, the colours and
 * the close button. Closing only asks the service to skip; the overlay goes away once an update
 * finds no video showing.
 */
#include "game/menu/rewarded_video_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ads/ad_service.h"
#include "platform/ads/local_ad_service.h"

namespace game {

namespace {

platform::LocalAdService* LocalAds() {
    return dynamic_cast<platform::LocalAdService*>(&platform::Ads());
}

// A colour that runs round the hue circle once per cycle.
glm::vec4 Hue(double phase) {
    // Phase 0.25 gives h 1.5 and x 0.5, so rgb is (0.5, 1, 0) and the returned colour (0.5, 0.9,
    // 0.1).
    const float h = static_cast<float>(phase - std::floor(phase)) * 6.0f;
    const float x = 1.0f - std::abs(std::fmod(h, 2.0f) - 1.0f);
    glm::vec3 rgb = h < 1   ? glm::vec3(1, x, 0)
                    : h < 2 ? glm::vec3(x, 1, 0)
                    : h < 3 ? glm::vec3(0, 1, x)
                    : h < 4 ? glm::vec3(0, x, 1)
                    : h < 5 ? glm::vec3(x, 0, 1)
                            : glm::vec3(1, 0, x);
    return {rgb * 0.8f + 0.1f, 1.0f};
}

}  // namespace

void RewardedVideoOverlay::Close() {
    if (platform::LocalAdService* ads = LocalAds())
        ads->Skip();
}

void RewardedVideoOverlay::Show(bool shown) {
    if (shown == mShown)
        return;
    mShown = shown;
    if (engine::GameObject* o = root.Get())
        o->SetActive(shown);
    mSoundPause.Set(shown);
}

void RewardedVideoOverlay::Update() {
    platform::LocalAdService* ads = LocalAds();
    Show(ads && ads->IsShowing());
    // Past this check ads is not null, because mShown was just set from it.
    if (!mShown)
        return;
    const double seconds = ads->ShowingSeconds();
    // The floor keeps the progress division below defined for a video of length zero.
    const double length = std::max(ads->VideoSeconds(), 1e-3);
    // Rounded up: 4.2 seconds left reads 5, and 0 appears only at the end.
    if (engine::Text* text = countdown.Get())
        text->SetText(std::to_string(static_cast<int>(std::ceil(std::max(length - seconds, 0.0)))));
    if (engine::Image* image = picture.Get())
        image->SetColor(Hue(seconds / std::max(settings.pictureCycleSeconds, 1e-3)));
    if (engine::Image* bar = progress.Get())
        bar->SetFillAmount(static_cast<float>(seconds / length));
    if (engine::Button* close = closeButton.Get()) {
        const bool open = seconds >= settings.closeAfterSeconds;
        if (close->GetGameObject()->ActiveSelf() != open)
            close->GetGameObject()->SetActive(open);
    }
}

void RewardedVideoOverlay::OnDestroy() {
    Show(false);
}

}  // namespace game
