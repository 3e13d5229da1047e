#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// A sound: a name, a length in seconds and, when decoded, its samples (16-bit, interleaved by
/// channel). Shared between the sources that play it and never changed once made, so a front end
/// may upload it once.
class AudioClip {
public:
    /// A clip known by name and length only (no samples: it plays silently).
    /// A negative or NaN length counts as 0.
    AudioClip(std::string name, float lengthSeconds);
    /// A decoded clip; its length follows from the samples. A channel count below 1 or a frequency
    /// below 1 leaves the clip without samples.
    AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples);

    const std::string& Name() const { return mName; }
    float Length() const { return mLength; }
    /// Channels of the samples (1 mono, 2 stereo); 0 without samples.
    int Channels() const { return mChannels; }
    /// Sample frames per second; 0 without samples.
    int Frequency() const { return mFrequency; }
    /// Interleaved samples, Channels() per frame.
    const std::vector<int16_t>& Samples() const { return mSamples; }
    bool HasSamples() const { return !mSamples.empty(); }

private:
    std::string mName;
    float mLength = 0.0f;
    int mChannels = 0;
    int mFrequency = 0;
    std::vector<int16_t> mSamples;
};

}  // namespace engine
