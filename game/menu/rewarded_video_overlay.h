#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/common/audio_pause_hold.h"

namespace game {

/// Settings of the rewarded video's overlay.
struct RewardedVideoOverlaySettings {
    /// Unscaled seconds into the video before its close button shows.
    double closeAfterSeconds = 2.0;
    /// Seconds of one round of the running picture's colours.
    double pictureCycleSeconds = 1.5;
};

/// The local advertising service's video made visible: while the service shows a video, a
/// full-screen overlay with a running picture, the seconds left and, after a few seconds, a close
/// button. Closing before the end is the player's skip (no reward, reported as skipped); a video
/// watched to the end is reported finished and rewarded by the menu. The overlay pauses the sound
/// (the audio listener) while it is up and gives the listener back its state after. It covers the
/// screen and catches the pointer, so nothing under it can be pressed. A service that is not the
/// local one draws its own adverts: the overlay stays hidden.
class RewardedVideoOverlay : public engine::Behaviour {
public:
    RewardedVideoOverlaySettings settings;
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::Image> picture;
    /// Filled as the video runs.
    engine::Ref<engine::Image> progress;
    engine::Ref<engine::Text> countdown;
    engine::Ref<engine::Button> closeButton;

    /// The close button's action: skips the video now showing.
    void Close();
    bool Shown() const { return mShown; }

    void Update() override;
    void OnDestroy() override;

private:
    void Show(bool shown);
    bool mShown = false;
    AudioPauseHold mSoundPause;
};

}  // namespace game
