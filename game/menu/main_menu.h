#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/graphics/material.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"
#include "engine/ui/animator.h"
#include "engine/ui/toggle.h"
#include "game/flow/fade_load_sequence.h"
#include "game/menu/level_setting.h"
#include "game/menu/menu_gui.h"
#include "game/menu/menu_panels.h"
#include "game/menu/panels.h"
#include "game/menu/vehicle_setting.h"
#include "platform/ads/ad_listener.h"

namespace game {

/// The main menu scene's controller: restores the saved settings, vehicle and level at start-up,
/// switches panels, runs the settings, the garage (paging, ratings, the orbiting view), the level
/// list, the race start, the rewarded video and the review prompt. Its public operations are bound
/// to the menu's buttons, toggles and sliders.
class MainMenu : public engine::Behaviour, public platform::AdListener {
public:
    MainMenu() = default;
    MainMenu(const MainMenu&) = default;
    ~MainMenu() override;

    // Set in the scene.
    float cameraRotateSpeed = 5.0f;  ///< orbit speed of the garage view
    engine::Ref<engine::Animator> FadeBackGround;
    engine::Ref<engine::AudioSource> menuMusic;
    engine::Ref<engine::Transform> vehicleRoot;  ///< the point the garage view orbits
    /// Materials whose "_Color" erase all resets (the vehicles' paint). Shared assets: the reset
    /// stays in force for the rest of the run.
    std::vector<std::shared_ptr<engine::Material>> allRestMaterials;
    MenuPanels menuPanels;
    MenuGUI menuGUI;
    std::vector<VehicleSetting> vehicleSetting;  ///< at most 25; index = saved vehicle index
    std::vector<LevelSetting> levelSetting;      ///< 100; index = level index
    /// The advertising service's game identifier (seven decimal digits), from the build's settings.
    std::string gameId;
    std::string myPlacementId = "rewardedVideo";
    bool testMode = false;

    // Run-time state.
    int gameScore = 0;
    Panels activePanel = Panels::MainMenu;
    int currentVehicleNumber = 0;
    VehicleSetting currentVehicle;
    float x = 0.0f;  ///< orbit step in degrees per frame
    bool startingGame = false;
    /// The race start's background load; empty until it starts.
    const std::shared_ptr<engine::AsyncOperation>& sceneLoadingOperation() const {
        return mSequence.Operation();
    }

    /// The registered menu. An instance whose scene was unloaded counts as absent: then (and when
    /// none was ever registered) a bare instance, attached to no object, is returned; it never
    /// keeps a real menu from registering.
    static MainMenu* Instance();

    /// The start-up: registration, advertising, pause and time scale, the saved level, panel,
    /// quality, control mode, owned vehicles, sound and music, the shown vehicle, the balance.
    void Start() override;
    /// The race start's bar, the garage labels and ratings, the saved vehicle choice, the orbit.
    void Update() override;
    /// Stops listening to the advertising service.
    void OnDestroy() override;

    // Panels.
    /// Switches to a panel (a Panels value); 4 refreshes the level list first. Other values only
    /// record the choice.
    void CurrentPanel(int current);
    /// Shows or hides the settings panel.
    void SettingActive(bool activePanel);
    void ClickExitButton();

    // Settings. The toggle operations read the toggle passed in.
    void ControlModeButtons(engine::Toggle* value);
    void ControlModeAccel(engine::Toggle* value);
    void ControlModeWhell(engine::Toggle* value);
    void ControlModeJoystick(engine::Toggle* value);
    /// Quality q (1-based): selects the engine's level q - 1 with its costly changes, stores q.
    void QualitySetting(int quality);
    void EditSensitivity();
    void DisableAudioButton(engine::Toggle* toggle);
    void DisableMusicButton(engine::Toggle* toggle);
    /// Deletes the whole saved game and restarts from the boot scene.
    void EraseSave();

    // Garage.
    void NextVehicle();
    void PreviousVehicle();
    void SelectCar();

    // Level list.
    /// Applies a level string "scene,position,level": highlights that level and stores the three
    /// numbers. A malformed string changes nothing; one with fewer than three numbers only writes
    /// "ShowRewiew".
    void currentLevel(const std::string& currentScnesNumberAndPositionNumberAnLevelIndex);
    /// Refresh of the level list when its panel opens (writes the first level on a fresh store).
    void CheckLevelUnLocked();

    // Race start, rewarded video, review.
    void BeforeStartGame();
    /// Fades out and loads the saved "CurrentLevelNumber" 3.5 s later; once per menu scene.
    void StartGame();
    void ShowRewardedVideo();
    void requestFunction();

    // Advertising reports.
    void OnAdReady(const std::string& placementId) override;
    void OnAdError(const std::string& message) override;
    void OnAdStarted(const std::string& placementId) override;
    void OnAdFinished(const std::string& placementId, platform::ShowResult result) override;

private:
    void ShowVehicle(int index);
    void Page(int step);
    void ApplyControlMode(engine::Toggle* value, const char* toggleName, std::string_view storedName,
                          int mode);
    void RestoreControlMode();
    void RestoreSound();
    void Orbit();
    void ShowRatings(const VehicleSetting& record);
    void ShowPanel(const engine::Ref<engine::GameObject>& panel, const char* name, bool shown);
    engine::Routine ReviewRoutine();
    /// Logs a missing scene reference once per menu, naming the field.
    void ReportMissing(const std::string& field);
    bool VehicleIndexValid(int index) const;

    FadeLoadSequence mSequence;
    std::set<std::string> mReported;
    bool mListening = false;
};

}  // namespace game
