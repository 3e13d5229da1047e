/*
 * Reads sound files into clips and writes samples out as WAV, both through libsndfile. Each
 * function opens the file into a FileCloser, so every early return closes it, and reports failure
 * through its return value with the reason in `error`, which is left untouched on success.
 */
#include "engine/audio/audio_file.h"

#include <sndfile.h>

namespace engine {

namespace {

/// Closes the file however the function is left.
struct FileCloser {
    SNDFILE* file;
    ~FileCloser() {
        if (file)
            sf_close(file);
    }
};

}  // namespace

std::shared_ptr<AudioClip> LoadAudioFile(const std::filesystem::path& path, std::string name,
                                         std::string& error) {
    // libsndfile wants this zeroed before a file is opened for reading.
    SF_INFO info{};
    FileCloser file{sf_open(path.c_str(), SFM_READ, &info)};
    if (!file.file) {
        // There is no handle after a failed open, so null asks for the library's last general
        // error.
        error = path.string() + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 1) {
        error = path.string() + ": no samples (channels " + std::to_string(info.channels) + ", rate " +
                std::to_string(info.samplerate) + ", frames " + std::to_string(info.frames) + ")";
        return nullptr;
    }
    // Anything longer than ten minutes is not a game sound; refuse it rather than hold it in memory.
    constexpr sf_count_t kMaxSeconds = 600;
    // At 44100 frames per second the limit is 26460000 frames; exactly ten minutes still passes.
    if (info.frames > kMaxSeconds * info.samplerate) {
        error = path.string() + ": longer than " + std::to_string(kMaxSeconds) + " s";
        return nullptr;
    }
    std::vector<int16_t> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    // Counts frames, not single samples. A read that ends early is kept, and the buffer is cut to
    // what arrived.
    const sf_count_t read = sf_readf_short(file.file, samples.data(), info.frames);
    if (read < 1) {
        error = path.string() + ": " + sf_strerror(file.file);
        return nullptr;
    }
    samples.resize(static_cast<size_t>(read) * static_cast<size_t>(info.channels));
    return std::make_shared<AudioClip>(std::move(name), info.channels, info.samplerate, std::move(samples));
}

bool SaveWaveFile(const std::filesystem::path& path, int channels, int frequency,
                  const std::vector<int16_t>& samples, std::string& error) {
    if (channels < 1 || frequency < 1) {
        error = path.string() + ": bad format (channels " + std::to_string(channels) + ", rate " +
                std::to_string(frequency) + ")";
        return false;
    }
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = frequency;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    FileCloser file{sf_open(path.c_str(), SFM_WRITE, &info)};
    if (!file.file) {
        error = path.string() + ": " + sf_strerror(nullptr);
        return false;
    }
    // Rounds down, so samples of an unfinished last frame are not written: 7 stereo samples give 3
    // frames.
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels));
    if (sf_writef_short(file.file, samples.data(), frames) != frames) {
        error = path.string() + ": " + sf_strerror(file.file);
        return false;
    }
    return true;
}

}  // namespace engine
