#pragma once

#include <memory>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace content {

/// The build's sounds, made by tools/make_sounds.py.
namespace sounds {
inline constexpr std::string_view kEngine = "engine_loop";
inline constexpr std::string_view kCountdownTick = "countdown_tick";
inline constexpr std::string_view kCountdownStart = "countdown_start";
inline constexpr std::string_view kCoin = "coin";
inline constexpr std::string_view kAdToken = "ad_token";
inline constexpr std::string_view kCheckpoint = "checkpoint";
inline constexpr std::string_view kFinish = "finish";
inline constexpr std::string_view kClick = "click";
inline constexpr std::string_view kMenuMusic = "menu_music";
inline constexpr std::string_view kRaceMusic = "race_music";
/// Music sits under the engine and the event sounds.
inline constexpr float kMusicVolume = 0.5f;
}  // namespace sounds

/// The clip of audio/<name>.wav in the content folder, decoded once per run and shared by every
/// scene. A file that cannot be read is logged with its path and gives a clip of that name without
/// samples, which plays silently: the game goes on without that sound.
std::shared_ptr<engine::AudioClip> SoundClip(std::string_view name);

}  // namespace content
