/*
 * Builds the main menu in code: a garage of vehicles with a camera, and a canvas of panels in
 * front of it. A single MainMenu component is the hub: each builder stores its objects in the
 * menu's fields and binds its controls to the menu's members, so the menu has to exist before any
 * builder runs. CurrentPanel takes a panel's number: 0 main, 1 garage, 2 custom levels, 3
 * settings, 4 level list. Keyboard focus finds panels and buttons by name, so a renamed object
 * needs its AddFocusNavigator entry changed too.
 */
#include "content/menu_scene.h"

#include <array>
#include <string>

#include "content/fade_overlay.h"
#include "content/focus_content.h"
#include "content/looks/race_looks.h"
#include "content/scene_action.h"
#include "content/service_overlays.h"
#include "content/service_settings.h"
#include "content/sound_clips.h"
#include "content/ui_builder.h"
#include "content/vehicle_catalog.h"
#include "content/vehicle_paints.h"
#include "content/vehicles.h"
#include "engine/audio/audio_source.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/render/camera.h"
#include "engine/render/quality_settings.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle_group.h"
#include "game/menu/level_string.h"
#include "game/menu/main_menu.h"
#include "game/menu/tilt_sensor_note.h"

namespace content {

namespace {

using engine::GameObject;
using game::MainMenu;

constexpr glm::vec2 kScreen{1280, 720};
constexpr glm::vec2 kMenuButton{260, 56};
constexpr glm::vec4 kPanelColor{0.08f, 0.1f, 0.12f, 0.85f};
// The main panel only tints the garage behind it: the chosen vehicle shows through.
constexpr glm::vec4 kMainPanelColor{0.08f, 0.1f, 0.12f, 0.35f};

// A scene action of the menu (the one binder's policy: logged when the menu is gone).
template <class F>
std::function<void()> OnMenu(MainMenu* menu, F action) {
    return SceneAction(menu, "main menu", std::move(action));
}

// Makes one model and one menu record per entry of VehicleRatings(), in the same order, so an
// index into menu->vehicleSetting is also the catalogue index that DressVehicleModel takes. The
// models are all children of VehicleRoot and none is moved or hidden here.
void BuildGarageWorld(engine::Scene& scene, MainMenu* menu) {
    GameObject* root = scene.CreateObject("VehicleRoot");
    menu->vehicleRoot = root->GetTransform();
    menu->allRestMaterials = VehiclePaintMaterials();
    looks::AddTurntable(scene, root);
    for (size_t i = 0; i < VehicleRatings().size(); ++i) {
        const VehicleRating& entry = VehicleRatings()[i];
        // Object names count from 1 but the dressing index from 0: "VehicleModel1" is dressed as
        // vehicle 0.
        GameObject* model = scene.CreateObject("VehicleModel" + std::to_string(i + 1), root);
        DressVehicleModel(scene, *model, static_cast<int>(i));
        game::VehicleSetting record;
        record.name = entry.name;
        record.vehicle = model;
        record.vehiclePower = {entry.speed, entry.braking, entry.nitro};
        menu->vehicleSetting.push_back(record);
    }

    // The menu object carries the camera and orbits the vehicles, starting from a front three-quarter view.
    menu->GetTransform()->SetPosition({4.4f, 2.3f, 5.2f});
    GameObject* cameraObject = scene.CreateObject("Main Camera", menu->GetGameObject());
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<engine::Camera>();
    // The camera is a child of the menu object, so the menu is placed first: moving it after this
    // call would carry the camera along and leave it aimed past the vehicles. The target is half a
    // unit above the root.
    cameraObject->GetTransform()->LookAt(root->GetTransform()->Position() + glm::vec3(0, 0.5f, 0));

    GameObject* musicObject = scene.CreateObject("MenuMusic");
    auto* music = musicObject->AddComponent<engine::AudioSource>();
    music->SetClip(SoundClip(sounds::kMenuMusic));
    music->loop = true;
    music->SetVolume(sounds::kMusicVolume);
    menu->menuMusic = music;
}

void BuildMainPanel(UiBuilder& ui, GameObject* canvas, MainMenu* menu) {
    GameObject* panel =
        ui.Panel("MainMenuPanel", canvas, {0, 0}, kScreen, kMainPanelColor, false)->GetGameObject();
    menu->menuPanels.MainMenu = panel;
    engine::Text* title = ui.Label("Title", panel, {40, 620}, {600, 70}, "OFF-ROAD");
    title->fontSize = 60;
    title->fontStyle = engine::FontStyle::Bold;
    ui.Label("CoinsLabel", panel, {1000, 650}, {100, 40}, "COINS");
    menu->menuGUI.GameScore = ui.Label("GameScoreText", panel, {1100, 650}, {160, 40}, "0");
    menu->menuGUI.wheelColor =
        ui.Panel("WheelColor", panel, {1000, 560}, {80, 80}, {0.9f, 0.9f, 0.9f, 1}, false);

    // The layout group places the buttons, so they are given no position of their own. Seven of
    // them take 7 * 56 + 6 * 12 = 464 of the column's 520; an eighth would need 532.
    GameObject* column = ui.Rect("MainButtons", panel, {40, 60}, {kMenuButton.x, 520});
    auto* layout = column->AddComponent<engine::LayoutGroup>();
    layout->arrangement = engine::LayoutGroup::Arrangement::Vertical;
    layout->spacing = {0, 12};
    ui.MakeButton(menu_buttons::Start, column, {}, kMenuButton, "START",
                  OnMenu(menu, [](MainMenu& m) { m.BeforeStartGame(); }));
    ui.MakeButton("Garage", column, {}, kMenuButton, "GARAGE",
                  OnMenu(menu, [](MainMenu& m) { m.CurrentPanel(1); }));
    ui.MakeButton(menu_buttons::LevelSelect, column, {}, kMenuButton, "LEVELS",
                  OnMenu(menu, [](MainMenu& m) { m.CurrentPanel(4); }));
    // SettingActive(true) and CurrentPanel(3) go together; the panel's CLOSE button undoes both
    // with SettingActive(false) and CurrentPanel(0).
    ui.MakeButton("Settings", column, {}, kMenuButton, "SETTINGS", OnMenu(menu, [](MainMenu& m) {
                      m.SettingActive(true);
                      m.CurrentPanel(3);
                  }));
    ui.MakeButton("RewardedVideo", column, {}, kMenuButton, "+500 COINS",
                  OnMenu(menu, [](MainMenu& m) { m.ShowRewardedVideo(); }));
    ui.MakeButton("Review", column, {}, kMenuButton, "RATE US",
                  OnMenu(menu, [](MainMenu& m) { m.requestFunction(); }));
    ui.MakeButton("Exit", column, {}, kMenuButton, "EXIT",
                  OnMenu(menu, [](MainMenu& m) { m.ClickExitButton(); }));
}

void BuildGaragePanel(UiBuilder& ui, GameObject* canvas, MainMenu* menu) {
    GameObject* panel = ui.Rect("GaragePanel", canvas, {0, 0}, kScreen);
    menu->menuPanels.SelectVehicle = panel;
    engine::Text* vehicleName = ui.Label("VehicleName", panel, {440, 640}, {400, 50}, "");
    vehicleName->alignment = engine::TextAnchor::MiddleCenter;
    vehicleName->fontStyle = engine::FontStyle::Bold;
    menu->menuGUI.VehicleName = vehicleName;
    engine::Text* vehiclePrice = ui.Label("VehiclePrice", panel, {440, 590}, {400, 40}, "");
    vehiclePrice->alignment = engine::TextAnchor::MiddleCenter;
    menu->menuGUI.VehiclePrice = vehiclePrice;
    const char* ratings[] = {"SPEED", "BRAKING", "NITRO"};
    // The bars show rating / 100: top speed (km/h), braking deceleration (m/s²) and power per tonne
    // (kW/t), each full a little above the best vehicle's.
    const float ranges[] = {1.6f, 12.0f, 5.5f};
    // Index 0 is speed, 1 braking and 2 nitro here, in ratings, in ranges and in the object names;
    // a change of order has to be made in all of them.
    engine::Ref<engine::Slider> MenuGUIBars[3];
    for (int i = 0; i < 3; ++i) {
        std::string name = std::string("Vehicle") + (i == 0 ? "Speed" : i == 1 ? "Braking" : "Nitro");
        ui.Label(name + "Label", panel, {40, 300.0f - 60.0f * i}, {140, 40}, ratings[i]);
        // The bar is 20 high and starts 10 above its label's 40, so both share a centre line: 320
        // in the first row, 260 in the second. By the scale above, a speed rating of 120 gives
        // 1.2, three quarters of the 1.6 range.
        engine::Slider* bar =
            ui.MakeSlider(name, panel, {190, 310.0f - 60.0f * i}, {260, 20}, 0, ranges[i], 0);
        // The bar only displays a rating; the player must not be able to drag it.
        bar->SetInteractable(false);
        MenuGUIBars[i] = bar;
    }
    menu->menuGUI.VehicleSpeed = MenuGUIBars[0];
    menu->menuGUI.VehicleBraking = MenuGUIBars[1];
    menu->menuGUI.VehicleNitro = MenuGUIBars[2];
    menu->menuGUI.customizeVehicle = ui.Rect("CustomizeVehicle", panel, {1000, 300}, {240, 200});

    ui.MakeButton("PreviousVehicle", panel, {40, 400}, {120, 80}, "<",
                  OnMenu(menu, [](MainMenu& m) { m.PreviousVehicle(); }));
    ui.MakeButton("NextVehicle", panel, {1120, 400}, {120, 80}, ">",
                  OnMenu(menu, [](MainMenu& m) { m.NextVehicle(); }));
    // The choice is made by SelectCar before the panel changes. BACK and Escape return to the main
    // panel without that call.
    ui.MakeButton("SelectCar", panel, {510, 40}, kMenuButton, "SELECT", OnMenu(menu, [](MainMenu& m) {
                      m.SelectCar();
                      m.CurrentPanel(0);
                  }));
    ui.MakeButton("GarageBack", panel, {40, 40}, {160, 56}, "BACK",
                  OnMenu(menu, [](MainMenu& m) { m.CurrentPanel(0); }));
}

// The custom panel is reached from the level list, so its BACK returns to panel 4, while the
// list's own BACK returns to panel 0.
void BuildLevelPanels(UiBuilder& ui, GameObject* canvas, MainMenu* menu) {
    GameObject* custom =
        ui.Panel("CustomSelectLevelPanel", canvas, {0, 0}, kScreen, kPanelColor, false)->GetGameObject();
    menu->menuPanels.CustomSelectLevel = custom;
    ui.Label("CustomTitle", custom, {40, 620}, {600, 60}, "CUSTOM LEVELS");
    ui.MakeButton("CustomBack", custom, {40, 40}, {160, 56}, "BACK",
                  OnMenu(menu, [](MainMenu& m) { m.CurrentPanel(4); }));

    GameObject* league =
        ui.Panel("LeagueSelectLevelPanel", canvas, {0, 0}, kScreen, kPanelColor, false)->GetGameObject();
    menu->menuPanels.LeagueSelectLevel = league;
    ui.Label("LevelsTitle", league, {40, 640}, {600, 60}, "SELECT LEVEL");
    GameObject* grid = ui.Rect("LevelGrid", league, {40, 110}, {1200, 520});
    auto* layout = grid->AddComponent<engine::LayoutGroup>();
    layout->arrangement = engine::LayoutGroup::Arrangement::Grid;
    // Ten columns take 10 * 112 + 9 * 8 = 1192 of the grid's 1200, and the ten rows of 100 levels
    // take 10 * 44 + 9 * 8 = 512 of 520. Larger cells or more levels need a larger grid.
    layout->columns = 10;
    layout->cellSize = {112, 44};
    layout->spacing = {8, 8};
    for (int k = 0; k < 100; ++k) {
        game::LevelSetting level;
        // Levels come ten to a scene, with scenes numbered 2 to 11 and positions 1 to 10. The
        // button marked 37 has k = 36, which gives scene 5, position 7.
        level.ScenesNumber = 2 + k / 10;
        level.PositionNumber = 1 + k % 10;
        // The text carries k itself, counted from 0, not the number shown on the button. The
        // click's lambda keeps its own copy, since this string ends with the loop pass.
        const std::string levelString = game::MakeLevelString(level.ScenesNumber, level.PositionNumber, k);
        engine::Button* button =
            ui.MakeButton("Level" + std::to_string(k + 1), grid, {}, layout->cellSize, std::to_string(k + 1),
                          OnMenu(menu, [levelString](MainMenu& m) { m.currentLevel(levelString); }));
        level.panel = button;
        engine::Image* lock =
            ui.Panel("Lock", button->GetGameObject(), {84, 16}, {24, 24}, {0, 0, 0, 0.6f}, false);
        // The lock starts hidden, so a level looks open until its lockImage is shown.
        lock->GetGameObject()->SetActive(false);
        level.lockImage = lock;
        // The record is copied into the list, so its button and lock have to be filled in before
        // this.
        menu->levelSetting.push_back(level);
    }
    ui.MakeButton(menu_buttons::Start, league, {980, 40}, kMenuButton, "START",
                  OnMenu(menu, [](MainMenu& m) { m.BeforeStartGame(); }));
    ui.MakeButton("CustomLevels", league, {520, 40}, {240, 56}, "CUSTOM",
                  OnMenu(menu, [](MainMenu& m) { m.CurrentPanel(2); }));
    ui.MakeButton("LevelSelectBack", league, {40, 40}, {160, 56}, "BACK",
                  OnMenu(menu, [](MainMenu& m) { m.CurrentPanel(0); }));
}

void BuildSettingsPanel(UiBuilder& ui, GameObject* canvas, MainMenu* menu) {
    GameObject* panel =
        ui.Panel("SettingsPanel", canvas, {240, 60}, {800, 600}, kPanelColor, true)->GetGameObject();
    menu->menuPanels.Settings = panel;
    ui.Label("SettingsTitle", panel, {40, 530}, {400, 50}, "SETTINGS");

    auto* group =
        ui.Rect("ControlModeGroup", panel, {40, 260}, {340, 260})->AddComponent<engine::ToggleGroup>();
    engine::Text* tiltNote = ui.Label("TiltSensorNote", panel, {40, 225}, {380, 30}, "");
    tiltNote->GetGameObject()->AddComponent<game::TiltSensorNote>()->text = tiltNote;
    // One row per control mode: the toggle's name and label, the MenuGUI field that keeps it and
    // the MainMenu member its change calls. The member pointers let a single loop build and bind
    // them all, so a new mode needs a row here, a field and a member, and the loop's count raised.
    struct ModeToggle {
        const char* name;
        const char* label;
        engine::Ref<engine::Toggle> game::MenuGUI::*field;
        void (MainMenu::*operation)(engine::Toggle*);
    };
    const ModeToggle modes[] = {
        {"ButtonModeToggle", "BUTTONS", &game::MenuGUI::ButtonMode, &MainMenu::ControlModeButtons},
        {"AccelModeToggle", "TILT", &game::MenuGUI::AccelMode, &MainMenu::ControlModeAccel},
        {"WhellModeToggle", "STEERING WHEEL", &game::MenuGUI::WhellMode, &MainMenu::ControlModeWhell},
        {"JoystickModeToggle", "JOYSTICK", &game::MenuGUI::JostickMode, &MainMenu::ControlModeJoystick},
    };
    for (int i = 0; i < 4; ++i) {
        // Only the first mode, the buttons, starts on. That state is set while the toggle is made,
        // before BindToggle adds the listener, so building the panel does not itself report a
        // change of mode to the menu.
        engine::Toggle* toggle = ui.MakeToggle(modes[i].name, group->GetGameObject(), {0, 200.0f - 60.0f * i},
                                               modes[i].label, i == 0);
        toggle->group = group;
        BindToggle(toggle, menu, "main menu", modes[i].operation);
        menu->menuGUI.*(modes[i].field) = toggle;
    }

    engine::Toggle* audio = ui.MakeToggle("AudioToggle", panel, {440, 460}, "SOUND", true);
    // The member receives the toggle, not its new value, and has to read the state from it.
    BindToggle(audio, menu, "main menu", &MainMenu::DisableAudioButton);
    menu->menuGUI.audio = audio;
    engine::Toggle* music = ui.MakeToggle("MusicToggle", panel, {440, 400}, "MUSIC", true);
    BindToggle(music, menu, "main menu", &MainMenu::DisableMusicButton);
    menu->menuGUI.music = music;

    ui.Label("SensitivityLabel", panel, {440, 340}, {300, 40}, "SENSITIVITY");
    engine::Slider* sensitivity =
        ui.MakeSlider("SensitivitySlider", panel, {440, 310}, {300, 20}, 0.1f, 2.0f, 1.0f);
    // The slider passes its new value, but EditSensitivity takes no argument, so the lambda drops
    // it; the menu can reach the slider itself through menuGUI.sensitivity.
    sensitivity->onValueChanged.AddListener(
        [f = OnMenu(menu, [](MainMenu& m) { m.EditSensitivity(); })](float) { f(); });
    menu->menuGUI.sensitivity = sensitivity;

    // One button per quality level of the project, passing its 1-based number.
    const int levels = static_cast<int>(engine::QualitySettings::Names().size());
    for (int q = 1; q <= levels; ++q) {
        // The lambda copies q, so each button keeps its own number after the loop has moved on.
        ui.MakeButton("Quality" + std::to_string(q), panel, {40.0f + 120.0f * ((q - 1) % 6), 160}, {110, 50},
                      engine::QualitySettings::Names()[static_cast<size_t>(q - 1)],
                      OnMenu(menu, [q](MainMenu& m) { m.QualitySetting(q); }));
    }
    ui.MakeButton("EraseSave", panel, {40, 40}, {260, 56}, "ERASE SAVE",
                  OnMenu(menu, [](MainMenu& m) { m.EraseSave(); }));
    ui.MakeButton("SettingsClose", panel, {600, 40}, {160, 56}, "CLOSE", OnMenu(menu, [](MainMenu& m) {
                      m.SettingActive(false);
                      m.CurrentPanel(0);
                  }));
    // Settings is the one menu panel hidden while the scene is built.
    panel->SetActive(false);
}

}  // namespace

// Order matters twice here. The menu comes before the builders that write into it, and the canvas
// children are made from back to front, as later ones are drawn over earlier ones.
void BuildMenuScene(engine::Scene& scene) {
    scene.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
    auto* menu = scene.CreateObject("MainMenu")->AddComponent<MainMenu>();
    // A bad services file does not stop the menu: the settings then come back with an empty gameId
    // and the scene is built as usual.
    const platform::AdSettings ads = LoadAdSettings();
    menu->gameId = ads.gameId;
    menu->testMode = ads.testMode;
    BuildGarageWorld(scene, menu);

    UiBuilder ui(scene);
    GameObject* canvas = ui.Rect("Canvas", nullptr, {0, 0}, kScreen);
    BuildMainPanel(ui, canvas, menu);
    BuildGaragePanel(ui, canvas, menu);
    BuildLevelPanels(ui, canvas, menu);
    BuildSettingsPanel(ui, canvas, menu);

    // Drawn over everything else.
    FadeLoadPieces pieces = MakeFadeLoadPieces(scene, canvas);
    // The menu is handed the fade and loading pieces, as it is the other widgets it works with.
    menu->FadeBackGround = pieces.fade;
    menu->menuGUI.loading = pieces.loadingPanel;
    menu->menuGUI.loadingBar = pieces.loadingBar;
    // Built after the fade, so an advert or the review dialog lies over that as well.
    BuildServiceOverlays(scene, ui, canvas);

    // Keyboard and pad: the overlays first, as they cover the rest; Escape leaves each panel as its
    // back button does.
    AddFocusNavigator(scene, {{"RewardedVideoOverlay", overlay_buttons::AdClose, ""},
                              {"ReviewDialog", overlay_buttons::ReviewLater, overlay_buttons::ReviewRate},
                              {"SettingsPanel", "SettingsClose", ""},
                              {"GaragePanel", "GarageBack", "SelectCar"},
                              {"CustomSelectLevelPanel", "CustomBack", ""},
                              {"LeagueSelectLevelPanel", "LevelSelectBack", menu_buttons::Start},
                              {"MainMenuPanel", "", menu_buttons::Start}});
}

}  // namespace content
