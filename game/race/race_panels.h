#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/ref.h"
#include "engine/scene/game_object.h"
#include "engine/ui/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace game {

/// The race screen and what leaving it uses: the scene sets every field.
struct GameStart {
    /// The race screen shown while driving.
    engine::Ref<engine::GameObject> root;
    /// The countdown text; an audio source sits on the same object.
    engine::Ref<engine::Text> startTimeUI;
    /// The loading panel (inactive until a load starts) and its progress bar.
    engine::Ref<engine::GameObject> loading;
    engine::Ref<engine::Image> loadingBar;
    /// The full-screen fade with the boolean "FadeOut".
    engine::Ref<engine::Animator> FadeBackGround;
};

/// The pause panel and its sound and music switches.
struct GamePuased {
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::Toggle> audioToggle;
    engine::Ref<engine::Toggle> musicToggle;
};

/// The in-race panels.
struct Panels {
    GameStart gameStart;
    GamePuased gamePuased;
};

/// The race music and the countdown sounds.
struct Sounds {
    engine::Ref<engine::AudioSource> music;
    /// Played on "3", "2" and "1".
    std::shared_ptr<engine::AudioClip> countDown;
    /// Played on "START".
    std::shared_ptr<engine::AudioClip> countStart;
};

}  // namespace game
