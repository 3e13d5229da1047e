/*
 * Tracks what a source is playing by moving its time forward each frame. Play, Pause and Stop only
 * set state; Update advances it, then wraps or stops at the clip's end. The listener's global
 * pause freezes the time and silences the source without changing its own state.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"

namespace engine {

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Stopping first keeps the old clip's position from carrying over into the new one.
    Stop();
    mClip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    mVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::SetPitch(float pitch) {
    mPitch = std::isnan(pitch) ? 1.0f : std::clamp(pitch, kMinPitch, kMaxPitch);
}

void AudioSource::Play() {
    if (!mClip) {
        std::string owner = GetGameObject() ? GetGameObject()->Name() : std::string("?");
        Log::Warning("audio source on '" + owner + "' has no clip to play");
        return;
    }
    mPlaying = true;
    mPaused = false;
    mTime = 0.0f;
    ++mPlays;
}

void AudioSource::Stop() {
    mPlaying = false;
    mPaused = false;
    mTime = 0.0f;
}

void AudioSource::Pause() {
    if (mPlaying)
        mPaused = true;
}

void AudioSource::UnPause() {
    mPaused = false;
}

float AudioSource::AudibleVolume() const {
    if (mMute || !IsPlaying() || AudioListener::Pause())
        return 0.0f;
    return mVolume * AudioListener::Volume();
}

void AudioSource::Awake() {
    if (playOnAwake && mClip)
        Play();
}

void AudioSource::Update() {
    if (!IsPlaying() || AudioListener::Pause())
        return;
    // Unscaled time, so slowing or stopping game time does not affect sounds.
    mTime += Time::UnscaledDeltaTime() * mPitch;
    float length = mClip ? mClip->Length() : 0.0f;
    if (mTime < length)
        return;
    if (loop && length > 0.0f) {
        // Keeps the overshoot so loops stay in step: 2.3 in a clip of 2 seconds continues at 0.3.
        // A zero length stops instead.
        mTime = std::fmod(mTime, length);
    } else {
        Stop();
    }
}

}  // namespace engine
