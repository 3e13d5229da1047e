#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"

namespace engine {

/// Plays one clip. Playback advances in unscaled time (sound goes on while the game is paused by
/// the time scale) and stops while the global listener is paused. A muted source keeps playing,
/// unheard.
class AudioSource : public Behaviour {
public:
    /// Starts playing when the object wakes.
    bool playOnAwake = true;
    /// Starts over at the end instead of stopping.
    bool loop = false;

    const std::shared_ptr<AudioClip>& Clip() const { return mClip; }
    /// Changing the clip stops playback.
    void SetClip(std::shared_ptr<AudioClip> clip);
    bool Mute() const { return mMute; }
    void SetMute(bool mute) { mMute = mute; }
    float Volume() const { return mVolume; }
    /// Clamped to 0..1; NaN counts as 0.
    void SetVolume(float volume);

    /// Plays the clip from the start; without a clip, logs a warning and does nothing.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const { return mPlaying && !mPaused; }
    /// Seconds played of the clip.
    float Time() const { return mTime; }
    /// What reaches the speakers: 0 when muted, not playing or the listener is paused; otherwise
    /// this volume times the listener's volume.
    float AudibleVolume() const;

    /// Starts the clip when playOnAwake is set.
    void Awake() override;
    /// Advances playback by the unscaled frame time; stops or loops at the end of the clip.
    void Update() override;

private:
    std::shared_ptr<AudioClip> mClip;
    bool mMute = false;
    float mVolume = 1.0f;
    bool mPlaying = false;
    bool mPaused = false;
    float mTime = 0.0f;
};

}  // namespace engine
