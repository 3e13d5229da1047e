#pragma once

#include "engine/audio/audio_listener.h"

namespace game {

/// Keeps the audio listener paused while something covers the game (an advert, a dialog) and
/// gives the listener back the state it had before.
class AudioPauseHold {
public:
    /// Starts or ends the hold; holding twice holds once.
    void Set(bool held) {
        if (held == mHeld)
            return;
        mHeld = held;
        if (held) {
            mWasPaused = engine::AudioListener::Pause();
            engine::AudioListener::SetPause(true);
        } else {
            engine::AudioListener::SetPause(mWasPaused);
        }
    }
    bool Held() const { return mHeld; }

private:
    bool mHeld = false;
    bool mWasPaused = false;
};

}  // namespace game
