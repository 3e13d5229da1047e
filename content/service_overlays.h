#pragma once

#include "content/ui_builder.h"

namespace content {

/// Names of the overlays' buttons, pressed like every other button (`--click`).
namespace overlay_buttons {
inline constexpr const char* AdClose = "AdClose";
inline constexpr const char* ReviewRate = "ReviewRate";
inline constexpr const char* ReviewLater = "ReviewLater";
}  // namespace overlay_buttons

/// The rewarded video's overlay ("RewardedVideoOverlay") and the review dialog ("ReviewDialog")
/// over the whole screen, both hidden until their service shows something. Call it after the rest
/// of the screen is built, so they are drawn over it.
void BuildServiceOverlays(engine::Scene& scene, UiBuilder& build, engine::GameObject* canvas);

}  // namespace content
