#pragma once

#include <memory>
#include <string>

#include "engine/core/async_operation.h"
#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"
#include "game/flow/fade_load_sequence.h"
#include "game/race/race_panels.h"

namespace game {

/// The race screen of a level scene: the start countdown ("3", "2", "1", "START") with its sounds,
/// and the actions of the in-race buttons (pause, resume, restart, leave, next level) and of the
/// pause panel's sound and music switches. Restart, leave and next level fade out and load a scene
/// through the race variant of the fade-and-load sequence; only one load is ever started.
class GameUI : public engine::Behaviour {
public:
    /// Seconds from a load action to the loading panel.
    static constexpr double kLoadWait = 1.5;
    /// Build index of the main menu.
    static constexpr int kMainMenuBuildIndex = 1;

    Panels panels;
    Sounds sounds;
    /// The race screen's pause button; the finish disables it.
    engine::Ref<engine::Button> PauseButton;
    /// Font size of the countdown text, written into the text every step: the scene sets the authored
    /// size, each tick sets 200, and it shrinks toward 1 in between.
    int startTimeFontSize = 60;

    /// Seconds left until the next countdown step.
    float startTimer = 1.0f;
    /// Number the next countdown step shows; 0 shows "START".
    int startCont = 3;
    bool gameStarted = false;
    /// True while the pause panel is up.
    bool gamePaused = false;
    /// Set once restart, leave or next level has begun: from then on the button actions do nothing.
    bool gameRest = false;
    /// Build index the load is to open.
    int currentLevelNumber = 0;
    float menuLoadTime = 0.0f;
    /// Advertising service settings passed at start: the game identifier (seven decimal digits) comes
    /// from the content's service settings; left empty, the race runs without adverts.
    std::string gameId;
    bool testMode = false;

    /// The registered race screen; a detached one with initial values when none registered.
    static GameUI& Instance();
    /// Forgets the registered instance (a new engine run, tests).
    static void ResetInstance();

    /// The background load started by this screen; empty until it starts.
    const std::shared_ptr<engine::AsyncOperation>& sceneLoadingOperation() const {
        return mSequence.Operation();
    }

    /// One countdown step; run every frame.
    void StartingGameTimer();
    void PauseGame();
    void ResumeGame();
    /// Loads the active scene again.
    void RestartGame();
    /// Leaves to the main menu.
    void MainMenu();
    /// Loads the scene of the level the finish made current ("CurrentLevelNumber").
    void NextLevel();
    /// The pause panel's switches; each reads the state of the toggle that changed.
    void DisableAudio(engine::Toggle* toggle);
    void DisableMusic(engine::Toggle* toggle);
    /// The race's time text for a number of seconds.
    static std::string FormatSeconds(float seconds);
    /// Fades out, waits that many seconds, shows the loading panel and loads currentLevelNumber.
    /// False (logged) when a piece of the loading screen is missing or a load already runs.
    bool LoadLevelGame(double waitSeconds);

    void Start() override;
    void Update() override;

private:
    /// Puts the saved sound and music choices into the listener, the race music and the pause
    /// panel's switches.
    void ApplySoundSettings();
    /// Shows the pause panel and stops time, or shows the race screen and lets time run.
    void ShowPausePanel(const char* action, bool paused);
    /// Starts the load of that build index and closes the screen to further actions.
    void BeginLoad(const char* action, int buildIndex);

    FadeLoadSequence mSequence;
};

}  // namespace game
