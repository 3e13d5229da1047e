/*
 * Runs the countdown of the race screen and carries out its button actions, from pausing to
 * leaving for another scene. Each frame advances the countdown first and then the load sequence's
 * bar. Restart, main menu and next level go through BeginLoad, which checks the build index, hands
 * the load to the fade sequence and then sets gameRest; pause, resume and those three do nothing
 * while it is set. Sound and music choices are kept in the saved game, where 0 means on, and
 * applied again at start.
 */
#include "game/race/game_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/log/log.h"
#include "engine/scene/scene_manager.h"
#include "engine/time/time.h"
#include "game/common/registered_instance.h"
#include "game/race/race_text.h"
#include "game/state/saved_keys.h"
#include "platform/ads/ad_service.h"

namespace game {
namespace {

constexpr int kTickFontSize = 200;

// The function-local static is built on first use, so Instance() does not depend on the
// initialization order of other files.
RegisteredInstance<GameUI>& Registry() {
    static RegisteredInstance<GameUI> registry;
    return registry;
}

void Missing(const char* action, const char* field) {
    engine::Log::Error(std::string("GameUI.") + action + ": " + field + " is missing");
}

/// Full volume with the sound on, silence with it off ("AudioActive" 1 means off).
float SoundVolume() {
    return SavedGame::AudioActive() == 0 ? 1.0f : 0.0f;
}

// Returns the target itself once it is within maxDelta, so the value never overshoots. The
// countdown relies on this: it compares startTimer with exactly 0.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) {
        return target;
    }
    return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace

GameUI& GameUI::Instance() {
    return Registry().Get();
}

void GameUI::ResetInstance() {
    Registry().Reset();
}

// Registers before anything else so that Instance() reaches this screen, and applies the sound
// settings before the early return for an empty gameId.
void GameUI::Start() {
    Registry().Register(this);
    ApplySoundSettings();
    if (gameId.empty()) {
        engine::Log::Warning("GameUI: no advertising game identifier is set; the race runs without adverts");
        return;
    }
    platform::Ads().Initialize(gameId, testMode);
}

void GameUI::ApplySoundSettings() {
    // The player's choice from the menu or an earlier race holds here too: a switched-off sound or
    // music stays off, and the pause panel shows it so. A volume the finish lowered is kept.
    const bool soundOn = SavedGame::AudioActive() == 0;
    const bool musicOn = SavedGame::MusicActive() == 0;
    if (!soundOn) {
        engine::AudioListener::SetVolume(0.0f);
    }
    if (engine::AudioSource* music = sounds.music.Get()) {
        music->SetMute(!musicOn);
    }
    // The toggles are set without notifying, since this only mirrors the saved choice and is not a
    // switch by the player.
    if (engine::Toggle* toggle = panels.gamePuased.audioToggle.Get()) {
        toggle->SetIsOnWithoutNotify(soundOn);
    }
    if (engine::Toggle* toggle = panels.gamePuased.musicToggle.Get()) {
        toggle->SetIsOnWithoutNotify(musicOn);
    }
}

void GameUI::Update() {
    StartingGameTimer();
    mSequence.BarStep();
}

// With the initial values a tick falls about every second: "3", "2", "1", then "START" after about
// four seconds, and the text is hidden about one second later.
void GameUI::StartingGameTimer() {
    engine::Text* text = panels.gameStart.startTimeUI.Get();
    if (!text) {
        Missing("StartingGameTimer", "panels.gameStart.startTimeUI");
        return;
    }
    // Reached once "START" has had its own second: the last tick set gameStarted but also refilled
    // startTimer, so both conditions are needed.
    if (gameStarted && startTimer == 0.0f) {
        text->GetGameObject()->SetActive(false);
        return;
    }
    const float dt = engine::Time::DeltaTime();
    startTimer = MoveTowards(startTimer, 0.0f, dt);
    // Between ticks the text shrinks by the share 2 * dt of its distance to 1, capped at the whole
    // distance for long frames. At dt 0.02 a size of 200 becomes 200 - 199 * 0.04 = 192.04, stored
    // as 192.
    if (startTimer != 0.0f || gameStarted) {
        const float size = static_cast<float>(startTimeFontSize);
        startTimeFontSize = static_cast<int>(size + (1.0f - size) * std::min(1.0f, 2.0f * dt));
        text->fontSize = startTimeFontSize;
        return;
    }
    startTimer = 1.0f;
    startTimeFontSize = kTickFontSize;
    text->fontSize = startTimeFontSize;
    auto* source = text->GetGameObject()->GetComponent<engine::AudioSource>();
    if (!source) {
        Missing("StartingGameTimer", "the countdown text's audio source");
        return;
    }
    if (startCont == 0) {
        gameStarted = true;
        source->SetClip(sounds.countStart);
        source->Play();
        text->SetText("START");
    }
    if (startCont > 0) {
        source->SetClip(sounds.countDown);
        source->Play();
        text->SetText(WholeNumberText(static_cast<float>(startCont)));
    }
    // Must follow both checks, which use the number of this tick. After "START" it drops to -1,
    // and gameStarted keeps later frames from getting here.
    --startCont;
}

void GameUI::PauseGame() {
    if (gameRest) {
        return;
    }
    gamePaused = true;
    engine::AudioListener::SetPause(true);
    ShowPausePanel("PauseGame", true);
}

void GameUI::ResumeGame() {
    if (gameRest) {
        return;
    }
    gamePaused = false;
    engine::AudioListener::SetPause(false);
    // Goes back to full volume or silence by the saved choice, so a sound switched on in the pause
    // panel is heard from here on.
    engine::AudioListener::SetVolume(SoundVolume());
    ShowPausePanel("ResumeGame", false);
}

void GameUI::ShowPausePanel(const char* action, bool paused) {
    engine::GameObject* pausePanel = panels.gamePuased.root.Get();
    if (!pausePanel) {
        Missing(action, "panels.gamePuased.root");
        return;
    }
    pausePanel->SetActive(paused);
    engine::GameObject* raceScreen = panels.gameStart.root.Get();
    if (!raceScreen) {
        Missing(action, "panels.gameStart.root");
        return;
    }
    // The race screen and the pause panel are swapped, so one is shown while the other is hidden.
    raceScreen->SetActive(!paused);
    engine::Time::SetTimeScale(paused ? 0.0f : 1.0f);
}

void GameUI::RestartGame() {
    if (gameRest) {
        return;
    }
    engine::AudioListener::SetPause(false);
    engine::AudioListener::SetVolume(SoundVolume());
    engine::SceneManager* scenes = engine::SceneManager::Current();
    // Without a scene manager the index is -1; BeginLoad then logs the error and loads nothing.
    BeginLoad("RestartGame", scenes ? scenes->ActiveBuildIndex() : -1);
}

void GameUI::MainMenu() {
    if (gameRest) {
        return;
    }
    BeginLoad("MainMenu", kMainMenuBuildIndex);
}

void GameUI::NextLevel() {
    if (gameRest) {
        return;
    }
    // The finish has already saved the following level's scene number, so nothing is added here.
    BeginLoad("NextLevel", SavedGame::CurrentLevelNumber());
}

void GameUI::BeginLoad(const char* action, int buildIndex) {
    engine::SceneManager* scenes = engine::SceneManager::Current();
    if (!scenes || !scenes->IsInBuild(buildIndex)) {
        engine::Log::Error(std::string("GameUI.") + action + ": build index " + std::to_string(buildIndex) +
                           " is not in the build");
        return;
    }
    // Set before the load begins because the sequence reads the index through a callback.
    currentLevelNumber = buildIndex;
    if (!LoadLevelGame(kLoadWait)) {
        return;
    }
    // Set only after the load was accepted, so a refused one leaves the buttons working. Time runs
    // again because the action may come from the pause panel, which had set the scale to 0.
    gameRest = true;
    engine::Time::SetTimeScale(1.0f);
}

// Checks each screen piece before touching the sequence, so a false return has started nothing.
bool GameUI::LoadLevelGame(double waitSeconds) {
    const GameStart& screen = panels.gameStart;
    if (!screen.FadeBackGround) {
        Missing("LoadLevelGame", "panels.gameStart.FadeBackGround");
        return false;
    }
    if (!screen.loading) {
        Missing("LoadLevelGame", "panels.gameStart.loading");
        return false;
    }
    if (!screen.loadingBar) {
        Missing("LoadLevelGame", "panels.gameStart.loadingBar");
        return false;
    }
    if (!GetGameObject()) {
        engine::Log::Error("GameUI.LoadLevelGame: this race screen is not in a scene");
        return false;
    }
    FadeLoadVariant variant = kRaceFadeLoad;
    variant.firstWait = waitSeconds;
    // A load that could not start puts the screen back; the player may choose again.
    mSequence.onFailed = [this] { gameRest = false; };
    return mSequence.Begin(*this, variant, screen.FadeBackGround, screen.loading, screen.loadingBar,
                           [this] { return currentLevelNumber; });
}

void GameUI::DisableAudio(engine::Toggle* toggle) {
    if (!toggle) {
        engine::Log::Error("GameUI.DisableAudio: the toggle is missing");
        return;
    }
    // Switching off silences the listener at once; switching on only saves the choice, and the
    // volume follows on resume or restart.
    if (toggle->IsOn()) {
        SavedGame::SetAudioActive(0);
    } else {
        engine::AudioListener::SetVolume(0.0f);
        SavedGame::SetAudioActive(1);
    }
}

void GameUI::DisableMusic(engine::Toggle* toggle) {
    if (!toggle) {
        engine::Log::Error("GameUI.DisableMusic: the toggle is missing");
        return;
    }
    engine::AudioSource* music = sounds.music.Get();
    if (!music) {
        Missing("DisableMusic", "sounds.music");
        return;
    }
    music->SetMute(!toggle->IsOn());
    SavedGame::SetMusicActive(toggle->IsOn() ? 0 : 1);
}

std::string GameUI::FormatSeconds(float seconds) {
    return RaceTimeText(seconds);
}

}  // namespace game
