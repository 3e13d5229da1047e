/*
 * Collects a run's sound frame by frame in memory and writes it out as one WAV file at the end.
 * Step adds samples until Finish closes the recording, and both do nothing when the loopback
 * device did not open.
 */
#include "app/audio_recording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/audio/audio_file.h"
#include "engine/log/log.h"
#include "platform/sdl/open_al_audio.h"

namespace app {

AudioRecording::AudioRecording(std::filesystem::path file)
    : mFile(std::move(file)), mAudio(platform::sdl::OpenAlAudio::OpenLoopback(kRate)) {
    if (!mAudio)
        engine::Log::Error("the sound of this run cannot be recorded to " + mFile.string());
}

AudioRecording::~AudioRecording() = default;

void AudioRecording::Step(double frameSeconds) {
    if (!mAudio || mFinished)
        return;
    mAudio->Step();
    // Counted from the run's start, so frames of a fractional sample count do not drift.
    const auto rendered = static_cast<long long>(mSamples.size() / 2);
    mSeconds += frameSeconds;
    // At 144 frames a second a step is worth 333.33 sample frames, so successive steps render 333,
    // 334 and 333.
    const int frames = static_cast<int>(std::llround(mSeconds * kRate) - rendered);
    for (float v : mAudio->Render(frames)) {
        // Measured before the clamp, so it can pass 1 and Finish can report clipping.
        mPeak = std::max(mPeak, std::abs(v));
        mSamples.push_back(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
    }
}

bool AudioRecording::Finish() {
    if (!mAudio || mFinished)
        return false;
    // Set before writing: a failed write is not retried either.
    mFinished = true;
    std::string error;
    if (!engine::SaveWaveFile(mFile, 2, kRate, mSamples, error)) {
        engine::Log::Error("the run's sound could not be written: " + error);
        return false;
    }
    char peak[32];
    std::snprintf(peak, sizeof peak, "%.3f", mPeak);
    engine::Log::Info("recorded " + std::to_string(mSamples.size() / 2 / kRate) + " s of sound to " +
                      mFile.string() + " (peak " + peak + (mPeak > 1.0f ? ", clipped" : "") + ")");
    return true;
}

}  // namespace app
