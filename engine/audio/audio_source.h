#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"

namespace engine {

/// Plays one clip. Playback advances in unscaled time (sound goes on while the game is paused by
/// the time scale), at the pitch's rate, and stops while the global listener is paused. A muted
/// source keeps playing, unheard. Only sources of the active scene on active objects are heard.
class AudioSource : public Behaviour {
public:
    /// Starts playing when the object wakes.
    bool playOnAwake = true;
    /// Starts over at the end instead of stopping.
    bool loop = false;
    /// Heard from the object's place in the world (fading with distance from the listener) instead
    /// of straight into both ears.
    bool spatial = false;
    /// Spatial sources: full volume up to this distance, then fading with distance.
    float minDistance = 1.0f;
    /// Spatial sources: no further fading beyond this distance.
    float maxDistance = 500.0f;

    const std::shared_ptr<AudioClip>& Clip() const { return mClip; }
    /// Changing the clip stops playback.
    void SetClip(std::shared_ptr<AudioClip> clip);
    bool Mute() const { return mMute; }
    void SetMute(bool mute) { mMute = mute; }
    float Volume() const { return mVolume; }
    /// Clamped to 0..1; NaN counts as 0.
    void SetVolume(float volume);
    /// Playback rate and pitch together: 2 is an octave up and twice as fast.
    float Pitch() const { return mPitch; }
    /// Clamped to kMinPitch..kMaxPitch; NaN counts as 1.
    void SetPitch(float pitch);
    static constexpr float kMinPitch = 0.05f;
    static constexpr float kMaxPitch = 4.0f;

    /// Plays the clip from the start; without a clip, logs a warning and does nothing.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const { return mPlaying && !mPaused; }
    /// Playing, but held by Pause.
    bool IsPaused() const { return mPlaying && mPaused; }
    /// How many times Play has started the clip: a front end restarts its voice when this changes.
    int Plays() const { return mPlays; }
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
    float mPitch = 1.0f;
    int mPlays = 0;
    bool mPlaying = false;
    bool mPaused = false;
    float mTime = 0.0f;
};

}  // namespace engine
