#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

/// Decodes a sound file (WAV, FLAC or Ogg Vorbis) into a clip of 16-bit samples with that name.
/// On failure returns null and says why in error, naming the file.
std::shared_ptr<AudioClip> LoadAudioFile(const std::filesystem::path& path, std::string name,
                                         std::string& error);

/// Writes interleaved 16-bit samples as a WAV file; false with the reason in error.
bool SaveWaveFile(const std::filesystem::path& path, int channels, int frequency,
                  const std::vector<int16_t>& samples, std::string& error);

}  // namespace engine
