#include "engine/audio/audio_clip.h"

#include <cmath>

namespace engine {

AudioClip::AudioClip(std::string name, float lengthSeconds)
    : mName(std::move(name)),
      mLength(std::isnan(lengthSeconds) || lengthSeconds < 0.0f ? 0.0f : lengthSeconds) {}

}  // namespace engine
