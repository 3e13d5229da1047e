#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace platform::sdl {
class OpenAlAudio;
}

namespace app {

/// A headless run's sound, heard through OpenAL's loopback device and written as a stereo WAV file:
/// what a player would have heard, for listening to a scripted run without a sound card.
class AudioRecording {
public:
    /// Opens the loopback device; without one, logs why and records nothing.
    explicit AudioRecording(std::filesystem::path file);
    ~AudioRecording();
    AudioRecording(const AudioRecording&) = delete;
    AudioRecording& operator=(const AudioRecording&) = delete;

    /// After each engine frame: mirrors the engine's sound and renders that frame's length of it.
    void Step(double frameSeconds);
    /// Writes the file (once) and logs its length and peak; false when nothing could be written.
    bool Finish();

private:
    static constexpr int kRate = 48000;
    std::filesystem::path mFile;
    std::unique_ptr<platform::sdl::OpenAlAudio> mAudio;
    std::vector<int16_t> mSamples;
    double mSeconds = 0.0;
    float mPeak = 0.0f;
    bool mFinished = false;
};

}  // namespace app
