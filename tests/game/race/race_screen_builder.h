/*
 * Builds the object tree that a GameUI needs and wires its panels, sounds and pause button to it,
 * so tests can run the race screen without a level file. Objects are created first and handed to
 * the component's fields afterwards. The pause and loading panels start hidden, while the race
 * screen with its countdown starts visible.
 */
#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/scene.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/race/game_ui.h"

namespace race_test {

/// A race screen as a level scene has it: race screen with the countdown text (and its audio
/// source), pause panel with the two switches, fade, loading panel, music, pause button. Returns
/// its race screen component.
inline game::GameUI* BuildRaceScreen(engine::Scene& s) {
    // GameUI sits on a root object of its own, so hiding the race screen or a panel does not
    // deactivate the component that controls them. The scene owns it; callers must not delete the
    // returned pointer.
    auto* ui = s.CreateObject("GameUI")->AddComponent<game::GameUI>();
    engine::GameObject* raceScreen = s.CreateObject("RaceScreen");
    auto* countdown = s.CreateObject("StartTimeUI", raceScreen)->AddComponent<engine::Text>();
    countdown->SetText("Ready");
    // Without this the countdown's source would be set to start by itself with the scene.
    countdown->GetGameObject()->AddComponent<engine::AudioSource>()->playOnAwake = false;
    ui->PauseButton = s.CreateObject("Pause", raceScreen)->AddComponent<engine::Button>();
    engine::GameObject* pausePanel = s.CreateObject("PausePanel");
    auto* audio = s.CreateObject("AudioToggle", pausePanel)->AddComponent<engine::Toggle>();
    auto* music = s.CreateObject("MusicToggle", pausePanel)->AddComponent<engine::Toggle>();
    // Set without notification, so that preparing the switches does not count as a player changing
    // them.
    audio->SetIsOnWithoutNotify(true);
    music->SetIsOnWithoutNotify(true);
    // Hiding the parent hides both switches too, though each stays active in itself.
    pausePanel->SetActive(false);
    engine::GameObject* loading = s.CreateObject("Loading");
    auto* bar = loading->AddComponent<engine::Image>();
    bar->SetFillAmount(0.0f);
    loading->SetActive(false);
    auto* musicSource = s.CreateObject("Music")->AddComponent<engine::AudioSource>();
    musicSource->SetClip(std::make_shared<engine::AudioClip>("music", 60.0f));

    ui->panels.gameStart.root = raceScreen;
    ui->panels.gameStart.startTimeUI = countdown;
    ui->panels.gameStart.loading = loading;
    ui->panels.gameStart.loadingBar = bar;
    ui->panels.gameStart.FadeBackGround = s.CreateObject("Fade")->AddComponent<engine::Animator>();
    ui->panels.gamePuased.root = pausePanel;
    ui->panels.gamePuased.audioToggle = audio;
    ui->panels.gamePuased.musicToggle = music;
    ui->sounds.music = musicSource;
    ui->sounds.countDown = std::make_shared<engine::AudioClip>("countDown", 0.5f);
    ui->sounds.countStart = std::make_shared<engine::AudioClip>("countStart", 0.8f);
    ui->startTimeFontSize = 60;
    return ui;
}

}  // namespace race_test
