/*
 * Decodes a sound file into a 16-bit AudioClip and writes 16-bit samples out as a WAV file, both
 * through libsndfile. Loading first reads the whole file into a string, then lets the library pull
 * from it through the Memory callbacks, which share one MemoryFile as their read position. Both
 * directions report failure by return value, with a message starting with the path in `error`.
 */
#include "engine/audio/audio_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/file_bytes.h"

namespace engine {

namespace {

// A sound file held in memory, read through libsndfile's virtual file calls.
struct MemoryFile {
    // Borrowed, not owned: the string must stay alive and unchanged until the sound file is
    // closed.
    const std::string* bytes;
    sf_count_t at = 0;
};

sf_count_t MemoryLength(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes->size());
}
// Clamping keeps `at` within 0 to size, which MemoryRead relies on for a non-negative remainder.
// With 100 bytes, an offset of -200 from the end lands on 0.
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t size = static_cast<sf_count_t>(file->bytes->size());
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->at : size;
    file->at = std::clamp<sf_count_t>(base + offset, 0, size);
    return file->at;
}
// Hands out no more than what is left: asked for 50 bytes with 30 remaining, it copies 30, and at
// the end it returns 0.
sf_count_t MemoryRead(void* out, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t size = static_cast<sf_count_t>(file->bytes->size());
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, size - file->at);
    std::memcpy(out, file->bytes->data() + file->at, static_cast<size_t>(n));
    file->at += n;
    return n;
}
sf_count_t MemoryWrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t MemoryTell(void* user) {
    return static_cast<MemoryFile*>(user)->at;
}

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
    // Far above ten minutes of 48 kHz stereo 32-bit samples.
    constexpr std::uintmax_t kMaxSoundBytes = 512u << 20;
    std::string bytes;
    if (!ReadRegularFile(path, kMaxSoundBytes, bytes, error)) {
        error = path.string() + ": " + error;
        return nullptr;
    }
    SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
    // Declared before `file`, as `bytes` is, so that destruction in reverse order closes the sound
    // file while its callbacks' data still exists.
    MemoryFile memory{&bytes};
    SF_INFO info{};
    FileCloser file{sf_open_virtual(&io, SFM_READ, &info, &memory)};
    if (!file.file) {
        // A failed open leaves no handle to ask, so the null argument fetches the library's last
        // open error.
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
    // Compared in frames, so channels don't matter: at 48000 Hz the limit is 28,800,000. It comes
    // before the buffer below is sized from the same count.
    if (info.frames > kMaxSeconds * info.samplerate) {
        error = path.string() + ": longer than " + std::to_string(kMaxSeconds) + " s";
        return nullptr;
    }
    std::vector<int16_t> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t read = sf_readf_short(file.file, samples.data(), info.frames);
    if (read < 1) {
        error = path.string() + ": " + sf_strerror(file.file);
        return nullptr;
    }
    // Decoding may stop short of the announced frames. If 900 of 1000 stereo frames arrive, 2000
    // samples shrink to 1800, so no silent tail lengthens the clip.
    samples.resize(static_cast<size_t>(read) * static_cast<size_t>(info.channels));
    return std::make_shared<AudioClip>(std::move(name), info.channels, info.samplerate, std::move(samples));
}

bool SaveWaveFile(const std::filesystem::path& path, int channels, int frequency,
                  const std::vector<int16_t>& samples, std::string& error) {
    // Also keeps the division by `channels` below from meeting zero.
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
    // Whole frames only: 7 stereo samples give 3 frames and the last sample is left out. An empty
    // vector gives 0 frames and still succeeds.
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels));
    if (sf_writef_short(file.file, samples.data(), frames) != frames) {
        error = path.string() + ": " + sf_strerror(file.file);
        return false;
    }
    return true;
}

}  // namespace engine
