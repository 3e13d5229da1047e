/*
 * Runs the main menu on top of the saved game. Start restores level, quality, controls, sound and
 * vehicle from the save; button and toggle handlers then change the live engine state and write
 * the choice back. Update, once a frame, feeds the loading bar, refreshes the garage display,
 * records the shown vehicle as the chosen one and turns the menu around the vehicle. The shown
 * index, currentVehicleNumber, and the save are two copies of one choice: paging moves the first,
 * Update stores it, and CurrentPanel goes back to the save when they differ. Scene references that
 * are not set are logged and skipped.
 */
#include "game/menu/main_menu.h"

#include <algorithm>
#include <cmath>

#include "engine/app/application.h"
#include "engine/audio/audio_listener.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/quality_settings.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene_manager.h"
#include "engine/time/time.h"
#include "game/common/registered_instance.h"
#include "game/menu/level_string.h"
#include "game/state/saved_keys.h"
#include "game/state/saved_level.h"
#include "platform/ads/ad_service.h"
#include "platform/review/review_manager.h"
#include "platform/vehicle/controller_mode.h"

namespace game {

namespace {

// A function-local static is built at first use, so the registry exists however early another
// static object asks for the menu.
RegisteredInstance<MainMenu>& Registry() {
    static RegisteredInstance<MainMenu> registry;
    return registry;
}

constexpr glm::vec4 kCurrentLevelColor{1.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 kOtherLevelColor{0.3f, 0.3f, 0.3f, 1.0f};
constexpr glm::vec4 kRestColor{0.7f, 0.7f, 0.7f, 1.0f};
constexpr int kRewardCoins = 500;
// These two values are also the bounds of a std::clamp in Orbit, so the idle one must stay above
// the drag one; a clamp with its bounds reversed is undefined.
constexpr float kIdleFieldOfView = 60.0f;
constexpr float kDragFieldOfView = 50.0f;
constexpr float kMaxDragStep = 2.0f;

// With t held to [0, 1] a long frame lands on b at most and cannot overshoot: the factor 3 *
// frameTime is capped for frames longer than a third of a second.
float Lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

/// Nothing chosen yet ("CurrentLevelNumber" 0): the first level, scene 2 at start position 1.
void ChooseFirstLevelIfNone() {
    // Build index 0 is the boot scene and no level, which is why it can stand for "none". The
    // unlocked level index is left as it is.
    if (SavedGame::CurrentLevelNumber() == 0) {
        SavedGameBatch batch;
        SavedGame::SetCurrentLevelNumber(2);
        SavedGame::SetCurrentLevelPosition(1);
    }
}

}  // namespace

// Start raises mListening and OnDestroy lowers it, so after an ordinary teardown nothing is left
// to do here.
MainMenu::~MainMenu() {
    // A menu destroyed without its destroy handler (a bare instance, a copy) must not stay a listener.
    if (mListening)
        platform::Ads().RemoveListener(this);
}

MainMenu* MainMenu::Instance() {
    return &Registry().Get();
}

// Logs each field text once. insert().second is true only for a new entry, so Update and Orbit can
// report the same gap every frame without flooding the log.
void MainMenu::ReportMissing(const std::string& field) {
    if (mReported.insert(field).second)
        engine::Log::Error("MainMenu: '" + field + "' is not set in the scene");
}

// With an empty garage no index is valid, so callers may index vehicleSetting right after this
// test.
bool MainMenu::VehicleIndexValid(int index) const {
    return index >= 0 && index < static_cast<int>(vehicleSetting.size());
}

void MainMenu::Start() {
    // Registered unless a live menu already is; a menu of an unloaded scene counts as gone.
    Registry().Register(this);

    // The listener is added before Initialize, so a report raised during initialisation already
    // finds this menu.
    platform::Ads().AddListener(this);
    mListening = true;
    platform::Ads().Initialize(gameId, testMode);

    // A race may have left the game paused.
    engine::AudioListener::SetPause(false);
    engine::Time::SetTimeScale(1.0f);

    // Every level is open.
    for (LevelSetting& level : levelSetting)
        level.locked = false;

    // A saved level the build cannot start is mended before the menu offers it.
    engine::SceneManager* scenes = engine::SceneManager::Current();
    // Without a scene manager the test accepts every scene, so a level is not judged missing
    // merely because the build list could not be asked.
    const SavedLevel saved =
        CheckSavedLevel("MainMenu", [scenes](int scene) { return !scenes || scenes->IsInBuild(scene); });
    currentLevel(MakeLevelString(saved.scene, saved.position, saved.unlocked));
    engine::Log::Info("Ahanda buradasın Start , " +
                      MakeLevelString(saved.scene, saved.position, saved.unlocked));

    // Also shows the saved vehicle already, since the shown index is still 0 here.
    CurrentPanel(static_cast<int>(Panels::MainMenu));

    // The stored quality is 1-based; 0 means never set. Any stored int may come back.
    const int quality = SavedGame::QualitySettings();
    if (quality != 0) {
        // A stored 3 selects level 2. AddClamped stands in for a plain quality - 1, which would
        // overflow, undefined for int, on the lowest value.
        engine::QualitySettings::SetQualityLevel(AddClamped(quality, -1), true);
    } else {
        SavedGame::SetQualitySettings(1);
        engine::QualitySettings::SetQualityLevel(1, true);
    }

    RestoreControlMode();

    // Every vehicle is owned.
    for (size_t n = 0; n < vehicleSetting.size(); ++n)
        SavedGame::SetBoughtVehicle(static_cast<int>(n), 1);

    RestoreSound();

    // A saved index outside the garage (a damaged save) falls back to the first vehicle.
    currentVehicleNumber = SavedGame::CurrentVehicle();
    if (!VehicleIndexValid(currentVehicleNumber) && !vehicleSetting.empty()) {
        engine::Log::Warning("MainMenu: saved vehicle " + std::to_string(currentVehicleNumber) +
                             " is not in the garage; vehicle 0 is shown");
        currentVehicleNumber = 0;
    }
    // Tested again because the fallback above does not apply to an empty garage, where the index
    // is still invalid.
    if (VehicleIndexValid(currentVehicleNumber))
        currentVehicle = vehicleSetting[static_cast<size_t>(currentVehicleNumber)];

    // A stored score of 0 counts as never set: the member's own value is then kept and becomes the
    // saved score.
    if (SavedGame::GameScore() != 0)
        gameScore = SavedGame::GameScore();
    else
        SavedGame::SetGameScore(gameScore);

    for (VehicleSetting& record : vehicleSetting)
        record.Bought = true;
    // Runs after the Bought flags are set, so the record assigned to currentVehicle here has
    // Bought true; the assignments earlier in Start came before that.
    ShowVehicle(currentVehicleNumber);
}

void MainMenu::OnDestroy() {
    platform::Ads().RemoveListener(this);
    mListening = false;
}

// Looks the stored name up in a table whose row number is the controller mode, so the row order
// must match the numbers 0 to 3 passed by the ControlMode handlers. An empty save is treated as
// Buttons and written back under that name.
void MainMenu::RestoreControlMode() {
    struct Mode {
        std::string_view name;
        // A pointer to member lets each row name its toggle; it is applied to this menu's menuGUI
        // in the loop.
        engine::Ref<engine::Toggle> MenuGUI::*toggle;
        const char* field;
    };
    const Mode modes[] = {
        {control_modes::Buttons, &MenuGUI::ButtonMode, "menuGUI.ButtonMode"},
        {control_modes::Accel, &MenuGUI::AccelMode, "menuGUI.AccelMode"},
        {control_modes::Whell, &MenuGUI::WhellMode, "menuGUI.WhellMode"},
        {control_modes::Joystick, &MenuGUI::JostickMode, "menuGUI.JostickMode"},
    };
    std::string stored = SavedGame::ControlMode();
    if (stored.empty())
        stored = control_modes::Buttons;
    for (int mode = 0; mode < 4; ++mode) {
        if (stored != modes[mode].name)
            continue;
        if (engine::Toggle* toggle = (menuGUI.*(modes[mode].toggle)).Get())
            toggle->SetIsOn(true);
        else
            ReportMissing(modes[mode].field);
        // Reached even when the toggle is missing, so the stored mode takes effect without its
        // widget.
        platform::SetControllerMode(mode);
        SavedGame::SetControlMode(modes[mode].name);
        return;
    }
    // Any other stored text is left as it is.
}

// Both stored values are inverted: 0 means audible and anything else means off, so the toggles
// show the negation. Sound acts on the listener's volume, while music only mutes its own source.
void MainMenu::RestoreSound() {
    const bool soundOff = SavedGame::AudioActive() != 0;
    if (menuGUI.audio)
        menuGUI.audio->SetIsOn(!soundOff);
    else
        ReportMissing("menuGUI.audio");
    engine::AudioListener::SetVolume(soundOff ? 0.0f : 1.0f);

    const bool musicOff = SavedGame::MusicActive() != 0;
    if (menuGUI.music)
        menuGUI.music->SetIsOn(!musicOff);
    else
        ReportMissing("menuGUI.music");
    if (menuMusic)
        menuMusic->SetMute(musicOff);
    else
        ReportMissing("menuMusic");
}

// Activates the model at index and deactivates the others. An index outside the garage hides every
// model and leaves currentVehicle unchanged.
void MainMenu::ShowVehicle(int index) {
    for (size_t i = 0; i < vehicleSetting.size(); ++i) {
        VehicleSetting& record = vehicleSetting[i];
        const bool shown = static_cast<int>(i) == index;
        if (engine::GameObject* model = record.vehicle.Get())
            model->SetActive(shown);
        else
            ReportMissing("vehicleSetting[" + std::to_string(i) + "].vehicle");
        if (shown)
            currentVehicle = record;
    }
}

// The name serves only the report for an unset panel.
void MainMenu::ShowPanel(const engine::Ref<engine::GameObject>& panel, const char* name, bool shown) {
    if (engine::GameObject* o = panel.Get())
        o->SetActive(shown);
    else
        ReportMissing(std::string("menuPanels.") + name);
}

// Switches panels in a fixed order: the level list is repainted before its panel appears, and the
// shown vehicle is brought back to the saved one. A number outside 0 to 4 still does both steps
// and sets activePanel, but shows or hides nothing.
void MainMenu::CurrentPanel(int current) {
    activePanel = static_cast<Panels>(current);
    if (current == static_cast<int>(Panels::LeagueSelectLevel))
        CheckLevelUnLocked();

    const int saved = SavedGame::CurrentVehicle();
    // Paging that Update has not stored yet is undone here, since the save wins.
    if (currentVehicleNumber != saved) {
        if (VehicleIndexValid(saved)) {
            currentVehicleNumber = saved;
            ShowVehicle(saved);
        } else {
            engine::Log::Warning("MainMenu: saved vehicle " + std::to_string(saved) +
                                 " is not in the garage");
        }
    }

    if (current < 0 || current > 4)
        return;
    // Each panel is compared with its own number, so 3, which passes the range check, hides all
    // four.
    ShowPanel(menuPanels.MainMenu, "MainMenu", current == 0);
    ShowPanel(menuPanels.SelectVehicle, "SelectVehicle", current == 1);
    ShowPanel(menuPanels.CustomSelectLevel, "CustomSelectLevel", current == 2);
    ShowPanel(menuPanels.LeagueSelectLevel, "LeagueSelectLevel", current == 4);
    if (current == 0) {
        // Page hides this object while the player browses vehicles; returning to the main panel
        // shows it again.
        if (engine::Image* wheel = menuGUI.wheelColor.Get())
            wheel->GetGameObject()->SetActive(true);
    }
}

// Leaves activePanel and the other panels alone, so Orbit goes on as it did for the panel beneath.
void MainMenu::SettingActive(bool activePanel_) {
    ShowPanel(menuPanels.Settings, "Settings", activePanel_);
}

void MainMenu::ClickExitButton() {
    engine::Application::Quit();
}

// ---- Settings ----

void MainMenu::ApplyControlMode(engine::Toggle* value, const char* toggleName, std::string_view storedName,
                                int mode) {
    if (!value) {
        engine::Log::Error(std::string("MainMenu: no toggle passed to ") + toggleName);
        return;
    }
    if (value->IsOn())
        SavedGame::SetControlMode(storedName);
    // The number must equal the mode's row in RestoreControlMode, or the choice would come back as
    // a different mode at the next start.
    platform::SetControllerMode(mode);
}

void MainMenu::ControlModeButtons(engine::Toggle* value) {
    ApplyControlMode(value, "ControlModeButtons", control_modes::Buttons, 0);
}

void MainMenu::ControlModeAccel(engine::Toggle* value) {
    ApplyControlMode(value, "ControlModeAccel", control_modes::Accel, 1);
}

void MainMenu::ControlModeWhell(engine::Toggle* value) {
    ApplyControlMode(value, "ControlModeWhell", control_modes::Whell, 2);
}

void MainMenu::ControlModeJoystick(engine::Toggle* value) {
    ApplyControlMode(value, "ControlModeJoystick", control_modes::Joystick, 3);
}

// Takes the 1-based number and saves it unchanged, while the engine gets one less: 3 sets level 2
// and stores 3. Start reads a stored 0 as never set.
void MainMenu::QualitySetting(int quality) {
    engine::QualitySettings::SetQualityLevel(AddClamped(quality, -1), true);
    SavedGame::SetQualitySettings(quality);
}

void MainMenu::EditSensitivity() {
    if (!menuGUI.sensitivity) {
        ReportMissing("menuGUI.sensitivity");
        return;
    }
    SavedGame::SetSensitivity(menuGUI.sensitivity->Value());
}

// The toggle being on means audible, but the saved value is the opposite: on stores 0 and off
// stores 1, the form RestoreSound expects.
void MainMenu::DisableAudioButton(engine::Toggle* toggle) {
    if (!toggle) {
        engine::Log::Error("MainMenu: no toggle passed to DisableAudioButton");
        return;
    }
    engine::AudioListener::SetVolume(toggle->IsOn() ? 1.0f : 0.0f);
    SavedGame::SetAudioActive(toggle->IsOn() ? 0 : 1);
}

void MainMenu::DisableMusicButton(engine::Toggle* toggle) {
    if (!toggle) {
        engine::Log::Error("MainMenu: no toggle passed to DisableMusicButton");
        return;
    }
    engine::AudioSource* source =
        menuMusic ? menuMusic->GetGameObject()->GetComponent<engine::AudioSource>() : nullptr;
    // Returning before the save keeps the stored music choice when there is no source to mute.
    if (!source) {
        ReportMissing("menuMusic");
        return;
    }
    source->SetMute(!toggle->IsOn());
    SavedGame::SetMusicActive(toggle->IsOn() ? 0 : 1);
}

void MainMenu::EraseSave() {
    SavedGame::EraseAll();
    // Should Update still run before the scene changes, it stores vehicle 0 in the emptied save
    // rather than the old choice.
    currentVehicleNumber = 0;
    if (engine::SceneManager* scenes = engine::SceneManager::Current())
        scenes->LoadScene(0);
    else
        engine::Log::Error("MainMenu: no scene manager to load the boot scene");
    for (const std::shared_ptr<engine::Material>& material : allRestMaterials) {
        if (material)
            material->SetColor("_Color", engine::Color(kRestColor));
        else
            ReportMissing("allRestMaterials");
    }
}

// ---- Garage ----

void MainMenu::Page(int step) {
    // Comes before the empty-garage test, so the object is hidden even when there is nothing to
    // page through.
    if (engine::Image* wheel = menuGUI.wheelColor.Get())
        wheel->GetGameObject()->SetActive(false);
    // The count is made an int because a negative step needs signed arithmetic. With 5 vehicles,
    // index 0 and step -1: -1 % 5 is -1, plus 5 is 4, and 4 % 5 is 4, the last vehicle.
    const int count = static_cast<int>(vehicleSetting.size());
    if (count == 0) {
        engine::Log::Warning("MainMenu: the garage has no vehicles to page through");
        return;
    }
    // Floor modulo, so stepping back from 0 gives the last vehicle.
    currentVehicleNumber = ((currentVehicleNumber + step) % count + count) % count;
    ShowVehicle(currentVehicleNumber);
}

void MainMenu::NextVehicle() {
    Page(1);
}

void MainMenu::PreviousVehicle() {
    Page(-1);
}

// Writes the same key that Update refreshes each frame for a bought vehicle.
void MainMenu::SelectCar() {
    SavedGame::SetSelectCarNumber(currentVehicleNumber);
}

// Bars and ratings are two arrays paired by position, so a new rating must go into both at the
// same place and raise the loop's limit.
void MainMenu::ShowRatings(const VehicleSetting& record) {
    const std::pair<engine::Ref<engine::Slider> MenuGUI::*, const char*> bars[] = {
        {&MenuGUI::VehicleSpeed, "menuGUI.VehicleSpeed"},
        {&MenuGUI::VehicleBraking, "menuGUI.VehicleBraking"},
        {&MenuGUI::VehicleNitro, "menuGUI.VehicleNitro"},
    };
    const float ratings[] = {record.vehiclePower.speed, record.vehiclePower.braking,
                             record.vehiclePower.nitro};
    for (int i = 0; i < 3; ++i) {
        // Ratings are divided by 100 for the slider: 75 becomes 0.75.
        if (engine::Slider* slider = (menuGUI.*(bars[i].first)).Get())
            slider->SetValue(ratings[i] / 100.0f);
        else
            ReportMissing(bars[i].second);
    }
}

void MainMenu::Update() {
    mSequence.BarStep();

    // Guards the saving as well as the display: with an invalid index neither vehicle key is
    // written, and only the score is shown.
    if (VehicleIndexValid(currentVehicleNumber)) {
        const VehicleSetting& record = vehicleSetting[static_cast<size_t>(currentVehicleNumber)];
        ShowRatings(record);
        if (menuGUI.GameScore)
            menuGUI.GameScore->SetText(std::to_string(gameScore));
        else
            ReportMissing("menuGUI.GameScore");
        // Every vehicle is owned, so the shown one is the chosen one.
        if (record.Bought) {
            if (menuGUI.customizeVehicle)
                menuGUI.customizeVehicle->SetActive(true);
            else
                ReportMissing("menuGUI.customizeVehicle");
            SavedGame::SetSelectCarNumber(currentVehicleNumber);
            if (menuGUI.VehicleName)
                menuGUI.VehicleName->SetText(record.name);
            else
                ReportMissing("menuGUI.VehicleName");
            if (menuGUI.VehiclePrice)
                menuGUI.VehiclePrice->SetText("BOUGHT");
            else
                ReportMissing("menuGUI.VehiclePrice");
            // CurrentPanel compares against this key, so storing it each frame is what makes a
            // paged-to vehicle survive a change of panel.
            SavedGame::SetCurrentVehicle(currentVehicleNumber);
        }
    } else if (menuGUI.GameScore) {
        menuGUI.GameScore->SetText(std::to_string(gameScore));
    }
    Orbit();
}

// Eases the turning step x toward a target and then turns by it. x persists between frames, so the
// motion speeds up and dies down gradually instead of jumping when a finger lands or lifts.
void MainMenu::Orbit() {
    const float frameTime = engine::Time::DeltaTime();
    engine::Camera* camera = engine::Camera::Main();
    if (!camera)
        ReportMissing("main camera");
    const bool levelPanel =
        activePanel == Panels::CustomSelectLevel || activePanel == Panels::LeagueSelectLevel;
    if (engine::Input::TouchCount() != 1 || levelPanel) {
        // No touch, several touches or a level panel all lead to the slow idle turn. At a frame
        // time of 1/60 s the factor is 0.05, so x covers a twentieth of the remaining gap.
        x = Lerp(x, cameraRotateSpeed * 0.02f, 3.0f * frameTime);
        if (camera)
            camera->SetFieldOfView(Lerp(camera->FieldOfView(), kIdleFieldOfView, frameTime));
    } else {
        const engine::Touch touch = engine::Input::GetTouch(0);
        if (touch.phase == engine::TouchPhase::Moved) {
            // A fast swipe counts no more than a drag of 2: a delta of 15 gives 2 and -15 gives
            // -2, which turns the other way.
            const float drag = std::clamp(touch.deltaPosition.x, -kMaxDragStep, kMaxDragStep);
            x = Lerp(x, drag * cameraRotateSpeed, 3.0f * frameTime);
            if (camera) {
                // The start value is clamped before easing, so a camera set to 70 begins narrowing
                // from 60.
                float fov = std::clamp(camera->FieldOfView(), kDragFieldOfView, kIdleFieldOfView);
                camera->SetFieldOfView(Lerp(fov, kDragFieldOfView, frameTime));
            }
        }
        // A touch that began, rests or ended keeps the step and the field of view.
    }
    if (!vehicleRoot) {
        ReportMissing("vehicleRoot");
        return;
    }
    // Turning about the vertical axis through vehicleRoot keeps this object's height and its
    // distance from that axis.
    if (engine::Transform* self = GetTransform())
        self->RotateAround(vehicleRoot->Position(), {0.0f, 1.0f, 0.0f}, x);
}

// ---- Level list ----

void MainMenu::currentLevel(const std::string& currentScnesNumberAndPositionNumberAnLevelIndex) {
    // ShowRewiew and the three progress keys go to the file as one commit.
    SavedGameBatch batch;
    // For "2,1,0" entry 0 turns red, the others grey, and 2, 1 and 0 are saved. Unparsable text
    // changes nothing, and fewer than three numbers only clear ShowRewiew.
    std::optional<std::vector<int>> numbers =
        ParseLevelNumbers(currentScnesNumberAndPositionNumberAnLevelIndex);
    if (!numbers)
        return;
    SavedGame::SetShowRewiew(0);
    if (numbers->size() < 3)
        return;
    const int sceneNumber = (*numbers)[0];
    const int positionNumber = (*numbers)[1];
    const int levelNumber = (*numbers)[2];
    for (size_t i = 0; i < levelSetting.size(); ++i) {
        LevelSetting& level = levelSetting[i];
        const bool current = static_cast<int>(i) == levelNumber;
        if (engine::Button* button = level.panel.Get()) {
            if (auto* image = button->GetGameObject()->GetComponent<engine::Image>())
                image->SetColor(current ? kCurrentLevelColor : kOtherLevelColor);
            button->SetEnabled(true);
        } else {
            ReportMissing("levelSetting[" + std::to_string(i) + "].panel");
        }
        if (engine::Image* lock = level.lockImage.Get())
            lock->GetGameObject()->SetActive(false);
        // The keys are written only when the level index matches an entry, so an index outside the
        // list greys every button and leaves the saved level alone.
        if (current) {
            SavedGame::SetCurrentLevelNumber(sceneNumber);
            SavedGame::SetCurrentLevelPosition(positionNumber);
            SavedGame::SetCurrentLevelUnlocked(levelNumber);
        }
    }
}

// Passes the saved level through currentLevel, which repaints the buttons and also clears
// ShowRewiew.
void MainMenu::CheckLevelUnLocked() {
    // Both calls below open a batch of their own inside this one, so SavedGameBatch has to bear
    // nesting.
    SavedGameBatch batch;
    ChooseFirstLevelIfNone();
    currentLevel(MakeLevelString(SavedGame::CurrentLevelNumber(), SavedGame::CurrentLevelPosition(),
                                 SavedGame::CurrentLevelUnlocked()));
}

// ---- Race start, rewarded video, review ----

void MainMenu::BeforeStartGame() {
    StartGame();
}

void MainMenu::StartGame() {
    // A second press while a start is under way is ignored, so the sequence is not begun twice.
    if (startingGame)
        return;
    // A load that cannot start (its build index is not in the build) puts the screen back, so the
    // player may try again instead of facing a menu that ignores the start button.
    mSequence.onFailed = [this] { startingGame = false; };
    // A save that never chose a level plays the first one, as the level list would show it, instead
    // of loading the boot scene (build index 0) and landing back in the menu.
    mSequence.Begin(*this, kMenuFadeLoad, FadeBackGround, menuGUI.loading, menuGUI.loadingBar, [] {
        // The level is read from the save when the sequence calls this, not taken from a value
        // captured at the button press.
        ChooseFirstLevelIfNone();
        return SavedGame::CurrentLevelNumber();
    });
    startingGame = true;
}

void MainMenu::ShowRewardedVideo() {
    if (platform::Ads().IsReady(myPlacementId)) {
        platform::Ads().Show(myPlacementId);
        return;
    }
    engine::Log::Warning("Rewarded video is not ready at the moment! Please try again later!");
}

// Readiness is asked for when the player presses the button, so the report needs no action.
void MainMenu::OnAdReady(const std::string&) {}

void MainMenu::OnAdError(const std::string&) {}

void MainMenu::OnAdStarted(const std::string&) {}

// Every result sets the time scale to 1, but only a video watched to the end earns coins.
void MainMenu::OnAdFinished(const std::string&, platform::ShowResult result) {
    switch (result) {
        case platform::ShowResult::Failed:
        case platform::ShowResult::Skipped:
            engine::Time::SetTimeScale(1.0f);
            break;
        case platform::ShowResult::Finished:
            SavedGame::AddGameScore(kRewardCoins);
            engine::Time::SetTimeScale(1.0f);
            // Read back from the save instead of adding the coins to the member, so the number
            // shown is the number stored.
            gameScore = SavedGame::GameScore();
            break;
    }
}

void MainMenu::requestFunction() {
    StartCoroutine(ReviewRoutine());
}

// The manager and both operations are locals of the coroutine, so they live on across the waits
// until the routine ends.
engine::Routine MainMenu::ReviewRoutine() {
    std::unique_ptr<platform::ReviewManager> manager = platform::CreateReviewManager();
    if (!manager)
        co_return;
    std::shared_ptr<platform::ReviewOperation> request = manager->RequestReviewFlow();
    co_await engine::WaitForOperation(request);
    // The null test comes first because the others use request, and a result must be present
    // because it is dereferenced for the launch below.
    if (!request || request->Error() != platform::ReviewError::NoError || !request->GetResult())
        co_return;
    std::shared_ptr<platform::ReviewOperation> launch = manager->LaunchReviewFlow(*request->GetResult());
    // The outcome of the launch is not examined; the wait keeps manager and launch alive until the
    // operation is over.
    co_await engine::WaitForOperation(launch);
}

}  // namespace game
