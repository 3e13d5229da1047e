#include "game/race/finish_panel.h"

#include <algorithm>
#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/log/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_manager.h"
#include "game/race/car_select_and_create.h"
#include "game/race/game_ui.h"
#include "game/state/saved_keys.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"

namespace game {
namespace {

constexpr int kLastLevelIndex = 100;
constexpr int kLastLevelScene = 10;
constexpr int kPositionsPerScene = 10;

void Missing(const std::string& what) {
    engine::Log::Error("FinishPanel.FinishPanelOpen: " + what + " is missing");
}

/// Hides the next-level button; false (logged) when it is missing.
bool HideNextLevel(const engine::Ref<engine::GameObject>& button) {
    if (!button) {
        Missing("FinisNextLevelButton");
        return false;
    }
    button->SetActive(false);
    return true;
}

}  // namespace

void FinishPanel::FinishPanelOpen() {
    if (!FinishPanel1) {
        Missing("FinishPanel1");
        return;
    }
    FinishPanel1->SetActive(true);
    CarSelectAndCreate::Instance().TimerStatus = true;

    engine::Button* pause = GameUI::Instance().PauseButton.Get();
    if (!pause) {
        Missing("the race screen's PauseButton");
        return;
    }
    pause->SetEnabled(false);

    platform::VehicleController* vehicle = platform::VehiclePackage::CurrentVehicle();
    if (!vehicle) {
        Missing("the current vehicle");
        return;
    }
    vehicle->targetTimeBool = false;
    engine::Rigidbody* body = vehicle->Body();
    if (!body) {
        Missing("the current vehicle's rigid body");
        return;
    }
    body->SetIsKinematic(true);
    vehicle->StopEngine();

    platform::DrivingControls* controls = platform::VehiclePackage::CurrentControls();
    if (!controls) {
        Missing("the current driving controls");
        return;
    }
    controls->FinishHandBrake = true;

    engine::AudioListener::SetPause(false);
    engine::AudioListener::SetVolume(SavedGame::AudioActive() == 0 ? kFinishVolume : 0.0f);

    const int unlocked = SavedGame::CurrentLevelUnlocked();
    const int scene = SavedGame::CurrentLevelNumber();
    if (unlocked == kLastLevelIndex && scene == kLastLevelScene) {
        HideNextLevel(FinisNextLevelButton);
        return;
    }
    const int position = SavedGame::CurrentLevelPosition();
    const bool nextScene = position == kPositionsPerScene;
    const int next = nextScene ? AddClamped(scene, 1) : scene;
    // The progression may name a scene the build does not hold (past the last level scene): the
    // way on ends here, as after the last level. The chosen level stays the one just finished, so
    // the saved game never names a level that does not exist (the menu would take it for damage
    // and fall back to the first level); the finish still counts.
    engine::SceneManager* scenes = engine::SceneManager::Current();
    const bool wayOn = scenes && scenes->IsInBuild(next);
    {
        // The three keys name one level: a kill between them would leave a level that does not
        // exist. The checkpoint that opened the finish adds its coins inside the same batch.
        SavedGameBatch batch;
        if (wayOn) {
            SavedGame::SetCurrentLevelNumber(next);
            SavedGame::SetCurrentLevelPosition(nextScene ? 1 : AddClamped(position, 1));
        }
        // At the end the count stops at the value that says every level is finished.
        const int counted = AddClamped(unlocked, 1);
        SavedGame::SetCurrentLevelUnlocked(wayOn ? counted
                                                 : std::max(unlocked, std::min(counted, kLastLevelIndex)));
    }
    if (!wayOn) {
        engine::Log::Info("FinishPanel: no scene " + std::to_string(next) +
                          " in the build; the next level is hidden");
        HideNextLevel(FinisNextLevelButton);
    }
}

}  // namespace game
