#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "game/common/audio_pause_hold.h"

namespace game {

/// The local review service's flow made visible: while a launched review flow is open, a dialog
/// asks the player to rate the game, with rate and later. Either answer closes the flow (the
/// game never learns which). The dialog pauses the sound while it is up and covers the screen, so
/// nothing under it can be pressed.
class ReviewDialog : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> root;

    /// The rate button: the player goes to rate the game; closes the flow.
    void Rate();
    /// The later button: closes the flow.
    void Later();
    bool Shown() const { return mShown; }

    void Update() override;
    void OnDestroy() override;

private:
    void Show(bool shown);
    bool mShown = false;
    AudioPauseHold mSoundPause;
};

}  // namespace game
