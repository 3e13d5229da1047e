#include "engine/audio/audio_clip.h"

#include <cmath>

namespace engine {

// Builds clips that either have just a length or hold samples from which the length is worked out.
AudioClip::AudioClip(std::string name, float lengthSeconds)
    : mName(std::move(name)),
      mLength(std::isnan(lengthSeconds) || lengthSeconds < 0.0f ? 0.0f : lengthSeconds) {}

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples)
    : mName(std::move(name)) {
    if (channels < 1 || frequency < 1)
        return;
    // A trailing partial frame is not a frame.
    samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
    if (samples.empty())
        return;
    mChannels = channels;
    mFrequency = frequency;
    mSamples = std::move(samples);
    // Length counts frames, not samples: 96000 stereo samples at 48000 per second are 48000
    // frames, so 1 second.
    mLength =
        static_cast<float>(static_cast<double>(mSamples.size() / static_cast<size_t>(channels)) / frequency);
}

}  // namespace engine
