#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/engine_loop.h"
#include "platform/sdl/open_al_audio.h"

namespace testing_support {

/// The engine's sound as a listener would hear it, through OpenAL's loopback device: each frame the
/// engine ticks, the device mirrors it and renders that frame's length of sound.
class LoopbackRecorder {
public:
    static constexpr int kRate = 48000;
    static constexpr float kFrame = 1.0f / 60.0f;

    LoopbackRecorder() : mAudio(platform::sdl::OpenAlAudio::OpenLoopback(kRate)) {}
    /// False when OpenAL has no loopback device (the test skips).
    bool Available() const { return mAudio != nullptr; }
    platform::sdl::OpenAlAudio& Audio() { return *mAudio; }

    /// Runs that many seconds of frames, recording them.
    void Run(engine::Engine& engine, double seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) {
            engine.Tick(kFrame);
            mAudio->Step();
            std::vector<float> stereo = mAudio->Render(static_cast<int>(kSamplesPerFrame));
            const size_t at = mLeft.size();
            mLeft.resize(at + kSamplesPerFrame);
            mRight.resize(at + kSamplesPerFrame);
            for (size_t k = 0; k < kSamplesPerFrame; ++k) {
                mLeft[at + k] = stereo[2 * k];
                mRight[at + k] = stereo[2 * k + 1];
            }
        }
    }
    /// Seconds recorded so far.
    double Now() const { return static_cast<double>(mLeft.size()) / kRate; }
    /// The left or right channel between two recorded times, seconds.
    std::span<const float> Left(double from, double to) const { return Window(mLeft, from, to); }
    std::span<const float> Right(double from, double to) const { return Window(mRight, from, to); }

private:
    static constexpr size_t kSamplesPerFrame = kRate / 60;
    static std::span<const float> Window(const std::vector<float>& channel, double from, double to) {
        const size_t a = std::min(channel.size(), static_cast<size_t>(std::max(0.0, from) * kRate));
        const size_t b = std::min(channel.size(), static_cast<size_t>(std::max(from, to) * kRate));
        return std::span<const float>(channel).subspan(a, b - a);
    }
    std::unique_ptr<platform::sdl::OpenAlAudio> mAudio;
    std::vector<float> mLeft, mRight;
};

/// Root mean square of the samples.
inline double Rms(std::span<const float> samples) {
    double sum = 0.0;
    for (float v : samples)
        sum += double(v) * v;
    return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}

inline float Peak(std::span<const float> samples) {
    float peak = 0.0f;
    for (float v : samples)
        peak = std::max(peak, std::abs(v));
    return peak;
}

/// Sign changes per second: for one waveform played faster or slower, it scales with the pitch.
inline double ZeroCrossingsPerSecond(std::span<const float> samples, int rate) {
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        crossings += (samples[i - 1] < 0.0f) != (samples[i] < 0.0f);
    return samples.size() < 2 ? 0.0 : crossings * double(rate) / double(samples.size());
}

/// The samples through a low-pass filter (two one-pole stages): what is left of a rich sound is
/// its fundamental, whose zero crossings give its pitch even after the mixer's filters.
inline std::vector<float> LowPassed(std::span<const float> samples, int rate, float cutoff) {
    const float k = 1.0f - std::exp(-2.0f * 3.14159265f * cutoff / float(rate));
    std::vector<float> out(samples.size());
    float a = 0.0f, b = 0.0f;
    for (size_t i = 0; i < samples.size(); ++i) {
        a += k * (samples[i] - a);
        b += k * (a - b);
        out[i] = b;
    }
    return out;
}

/// Separate sounds in the samples: runs of 10 ms windows louder than the threshold (RMS), each
/// after at least 50 ms quieter than a tenth of it.
inline int Bursts(std::span<const float> samples, int rate, double threshold) {
    const size_t window = static_cast<size_t>(rate / 100);
    int bursts = 0;
    int quietWindows = 5;
    for (size_t at = 0; at + window <= samples.size(); at += window) {
        const double level = Rms(samples.subspan(at, window));
        if (level > threshold && quietWindows >= 5)
            ++bursts;
        quietWindows = level < threshold / 10.0 ? quietWindows + 1 : 0;
    }
    return bursts;
}

}  // namespace testing_support
