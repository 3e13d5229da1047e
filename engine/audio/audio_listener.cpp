#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <cmath>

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
    gVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void AudioListener::Reset() {
    gPaused = false;
    gVolume = 1.0f;
}

}  // namespace engine
