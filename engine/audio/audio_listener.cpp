/*
 * Holds the pause switch and master volume that audio sources consult, and works out the
 * listener's pose from the main camera on each call.
 */
#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/scene/transform.h"

namespace engine {

namespace {
bool gPaused = false;
float gVolume = 1.0f;
}  // namespace

bool AudioListener::Pause() {
    return gPaused;
}

void AudioListener::SetPause(bool paused) {
    gPaused = paused;
}

float AudioListener::Volume() {
    return gVolume;
}

void AudioListener::SetVolume(float volume) {
    // NaN is caught first because std::clamp would hand it back unchanged.
    gVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

AudioListenerPose AudioListener::Pose() {
    AudioListenerPose pose;
    if (const Camera* camera = Camera::Main()) {
        const Transform* t = camera->GetTransform();
        pose.position = t->Position();
        pose.forward = t->Forward();
        pose.up = t->Up();
    }
    return pose;
}

void AudioListener::Reset() {
    gPaused = false;
    gVolume = 1.0f;
}

}  // namespace engine
