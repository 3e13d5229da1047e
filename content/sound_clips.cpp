/*
 * Serves sounds by name from one cache for the whole process, loading a wav file the first time
 * its name is asked for. The lock is held during the load too, so two threads asking for the same
 * new name cannot both decode it.
 */
#include "content/sound_clips.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "content/content_paths.h"
#include "engine/audio/audio_file.h"
#include "engine/log/log.h"

namespace content {

std::shared_ptr<engine::AudioClip> SoundClip(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<engine::AudioClip>, std::less<>> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(name); it != cache.end())
        return it->second;
    const std::filesystem::path path =
        ContentDir() / "audio" / (std::string(name) + ".wav");
    std::string error;
    std::shared_ptr<engine::AudioClip> clip = engine::LoadAudioFile(path, std::string(name), error);
    if (!clip) {
        engine::Log::Error("sound " + std::string(name) + ": " + error + "; it stays silent");
        clip = std::make_shared<engine::AudioClip>(std::string(name), 0.0f);
    }
    // The silent clip is cached as well, so a bad file is tried and logged once, not at every
    // request.
    cache.emplace(std::string(name), clip);
    return clip;
}

}  // namespace content
