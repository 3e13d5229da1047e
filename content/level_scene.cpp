#include "content/level_scene.h"

#include <cstdio>
#include <functional>
#include <string>

#include "content/fade_overlay.h"
#include "content/vehicles.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/input/key_code.h"
#include "engine/log/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/race/car_select_and_create.h"
#include "game/race/coin_basket.h"
#include "game/race/finish_panel.h"
#include "game/race/follow_current_vehicle.h"
#include "game/race/game_ui.h"
#include "game/race/no_ads_coin.h"
#include "game/race/run_button.h"
#include "game/race/smooth_follow.h"
#include "game/race/waypoint.h"
#include "game/race/waypoint_controller.h"
#include "platform/vehicle/driving_controls.h"

#ifndef OFFROAD_CONTENT_DIR
#define OFFROAD_CONTENT_DIR "content"
#endif

namespace content {
namespace {

/// A listener that runs an action of a scene component, or logs that the component is gone.
template <class T>
std::function<void()> Call(T* target, void (T::*action)(), const char* what) {
    engine::Ref<T> handle(target);
    return [handle, action, what] {
        if (T* live = handle.Get()) {
            (live->*action)();
        } else {
            engine::Log::Error(std::string(what) + ": the component it calls is gone");
        }
    };
}

engine::GameObject* Widget(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                           glm::vec2 position, glm::vec2 size) {
    engine::GameObject* object = scene.CreateObject(name, parent);
    auto* rect = object->AddComponent<engine::RectTransform>();
    rect->anchoredPosition = position;
    rect->size = size;
    return object;
}

engine::Text* MakeText(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                       const std::string& text, glm::vec2 position, glm::vec2 size = {320, 40}) {
    auto* widget = Widget(scene, parent, name, position, size)->AddComponent<engine::Text>();
    widget->SetText(text);
    return widget;
}

engine::Button* MakeButton(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                           const std::string& label, glm::vec2 position, std::function<void()> action) {
    engine::GameObject* object = Widget(scene, parent, name, position, {200, 60});
    auto* image = object->AddComponent<engine::Image>();
    image->SetColor({0.15f, 0.15f, 0.18f, 0.9f});
    auto* button = object->AddComponent<engine::Button>();
    button->targetGraphic = image;
    button->onClick.AddListener(std::move(action));
    MakeText(scene, object, name + " Label", label, {10, 10}, {180, 40});
    return button;
}

engine::Toggle* MakeToggle(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                           const std::string& label, glm::vec2 position) {
    engine::GameObject* object = Widget(scene, parent, name, position, {200, 50});
    auto* image = object->AddComponent<engine::Image>();
    auto* toggle = object->AddComponent<engine::Toggle>();
    toggle->targetGraphic = image;
    toggle->SetIsOnWithoutNotify(true);
    MakeText(scene, object, name + " Label", label, {60, 5}, {140, 40});
    return toggle;
}

/// The race screen, pause panel, finish panel, fade and loading panel, sounds, and the three race
/// components that drive them.
void BuildScreens(engine::Scene& scene, game::GameUI& ui, game::CarSelectAndCreate& setup,
                  game::FinishPanel& finish) {
    engine::GameObject* canvas = scene.CreateObject("Canvas");
    scene.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();

    engine::GameObject* raceScreen = Widget(scene, canvas, "RaceScreen", {0, 0}, {1280, 720});
    engine::Button* pause = MakeButton(scene, raceScreen, race_buttons::Pause, "II", {1060, 640},
                                       Call(&ui, &game::GameUI::PauseGame, "Pause"));
    pause->GetGameObject()->AddComponent<game::RunButton>()->keyPress = engine::KeyCode::Escape;
    setup.CurrentTime = MakeText(scene, raceScreen, "CurrentTime", "Time: 00:00.00", {20, 660});
    setup.OffRoadCoin = MakeText(scene, raceScreen, "OffRoadCoin", "Off Road Coins: 0", {20, 620});
    setup.AdsCoinText = MakeText(scene, raceScreen, "AdsCoinText", "Ads Coin: 0", {20, 580});
    engine::Text* countdown = MakeText(scene, raceScreen, "StartTimeUI", "Ready", {540, 320}, {200, 120});
    auto* countdownSource = countdown->GetGameObject()->AddComponent<engine::AudioSource>();
    countdownSource->playOnAwake = false;

    engine::GameObject* pausePanel = Widget(scene, canvas, "PausePanel", {340, 160}, {600, 400});
    pausePanel->AddComponent<engine::Image>()->SetColor({0, 0, 0, 0.7f});
    MakeButton(scene, pausePanel, race_buttons::Resume, "Resume", {200, 300},
               Call(&ui, &game::GameUI::ResumeGame, "Resume"));
    MakeButton(scene, pausePanel, race_buttons::Restart, "Restart", {200, 220},
               Call(&ui, &game::GameUI::RestartGame, "Restart"));
    MakeButton(scene, pausePanel, race_buttons::Menu, "Menu", {200, 140},
               Call(&ui, &game::GameUI::MainMenu, "Menu"));
    engine::Toggle* audio = MakeToggle(scene, pausePanel, "AudioToggle", "Sound", {60, 40});
    engine::Toggle* music = MakeToggle(scene, pausePanel, "MusicToggle", "Music", {340, 40});
    engine::Ref<game::GameUI> uiHandle(&ui);
    engine::Ref<engine::Toggle> audioHandle(audio), musicHandle(music);
    audio->onValueChanged.AddListener([uiHandle, audioHandle](bool) {
        if (uiHandle) {
            uiHandle->DisableAudio(audioHandle.Get());
        }
    });
    music->onValueChanged.AddListener([uiHandle, musicHandle](bool) {
        if (uiHandle) {
            uiHandle->DisableMusic(musicHandle.Get());
        }
    });
    pausePanel->SetActive(false);

    engine::GameObject* finishPanel = Widget(scene, canvas, "FinishPanel1", {240, 100}, {800, 520});
    finishPanel->AddComponent<engine::Image>()->SetColor({0, 0, 0, 0.75f});
    setup.FinishCurrentTime = MakeText(scene, finishPanel, "FinishCurrentTime", "Time: 00:00.00", {40, 440});
    setup.TrackScore = MakeText(scene, finishPanel, "TrackScore", "TRACK:50", {40, 390});
    setup.OffroadScore = MakeText(scene, finishPanel, "OffroadScore", "OFF ROAD:0", {40, 340});
    setup.TotalCoin = MakeText(scene, finishPanel, "TotalCoin", "TOTAL:100", {40, 290});
    MakeButton(scene, finishPanel, race_buttons::Restart, "Restart", {40, 60},
               Call(&ui, &game::GameUI::RestartGame, "Restart"));
    MakeButton(scene, finishPanel, race_buttons::Menu, "Menu", {300, 60},
               Call(&ui, &game::GameUI::MainMenu, "Menu"));
    engine::Button* next = MakeButton(scene, finishPanel, race_buttons::NextLevel, "Next level", {560, 60},
                                      Call(&ui, &game::GameUI::NextLevel, "NextLevel"));
    next->GetGameObject()->AddComponent<game::RunButton>()->keyPress = engine::KeyCode::Return;
    finishPanel->SetActive(false);
    finish.FinishPanel1 = finishPanel;
    finish.FinisNextLevelButton = next->GetGameObject();

    // Drawn last, over everything; it only darkens the screen, clicks go through it.
    FadeLoadPieces pieces = MakeFadeLoadPieces(scene, canvas);
    if (auto* overlay = pieces.fade->GetGameObject()->GetComponent<engine::Image>()) {
        overlay->raycastTarget = false;
    }

    auto* musicSource = scene.CreateObject("RaceMusic")->AddComponent<engine::AudioSource>();
    musicSource->SetClip(std::make_shared<engine::AudioClip>("RaceMusic", 120.0f));
    musicSource->loop = true;

    ui.panels.gameStart.root = raceScreen;
    ui.panels.gameStart.startTimeUI = countdown;
    ui.panels.gameStart.loading = pieces.loadingPanel;
    ui.panels.gameStart.loadingBar = pieces.loadingBar;
    ui.panels.gameStart.FadeBackGround = pieces.fade;
    ui.panels.gamePuased.root = pausePanel;
    ui.panels.gamePuased.audioToggle = audio;
    ui.panels.gamePuased.musicToggle = music;
    ui.sounds.music = musicSource;
    ui.sounds.countDown = std::make_shared<engine::AudioClip>("CountDown", 0.6f);
    ui.sounds.countStart = std::make_shared<engine::AudioClip>("CountStart", 0.9f);
    ui.PauseButton = pause;
    ui.startTimeFontSize = 120;
}

/// The follow camera with the guide arrow in front of it.
void BuildCamera(engine::Scene& scene) {
    engine::GameObject* camera = scene.CreateObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->GetTransform()->SetPosition({0, 5, -10});
    camera->AddComponent<engine::Camera>();
    auto* follow = camera->AddComponent<game::SmoothFollow>();
    follow->distance = 8.0f;
    follow->height = 3.5f;
    follow->rotationDamping = 3.0f;
    follow->heightDamping = 2.0f;
    camera->AddComponent<game::FollowCurrentVehicle>();
    engine::GameObject* arrow = scene.CreateObject(game::WaypointController::kArrowName, camera);
    arrow->GetTransform()->SetLocalPosition({0, 1.2f, 4});
}

engine::GameObject* Trigger(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                            const glm::vec3& position, float radius) {
    engine::GameObject* object = scene.CreateObject(name, parent);
    object->GetTransform()->SetPosition(position);
    auto* collider = object->AddComponent<engine::SphereCollider>();
    collider->SetRadius(radius);
    collider->SetIsTrigger(true);
    return object;
}

/// One start position's marker and object group: its route, coins and ad token.
void BuildStart(engine::Scene& scene, const LevelLayout& layout, int position,
                game::CarSelectAndCreate& setup, game::FinishPanel& finish) {
    const StartLayout& start = layout.starts[static_cast<size_t>(position - 1)];
    const std::string prefix = "StartPosition" + std::to_string(position);
    engine::GameObject* marker = scene.CreateObject(prefix);
    marker->GetTransform()->SetPositionAndRotation(start.position, engine::EulerToQuat(start.rotation));
    *setup.StartMarker(position) = marker;

    engine::GameObject* group = scene.CreateObject(prefix + "Objects");
    *setup.StartObjects(position) = group;

    engine::GameObject* routeObject = scene.CreateObject("Route", group);
    auto* route = routeObject->AddComponent<game::WaypointController>();
    route->configureMode = game::Switch::Off;
    route->arrowTargetSmooth = 4.0f;
    route->TotalWaypoints = static_cast<int>(start.route.size());
    for (size_t i = 0; i < start.route.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        engine::GameObject* checkpoint =
            scene.CreateObject("Waypoint " + std::to_string(number), routeObject);
        checkpoint->GetTransform()->SetPosition(start.route[i]);
        auto* box = checkpoint->AddComponent<engine::BoxCollider>();
        box->SetSize(layout.checkpointSize);
        box->SetIsTrigger(true);
        auto* waypoint = checkpoint->AddComponent<game::Waypoint>();
        waypoint->waypointController = route;
        waypoint->waypointNumber = number;
        checkpoint->SetActive(false);

        game::WaypointComponents entry;
        entry.waypointName = "Checkpoint " + std::to_string(number);
        entry.waypoint = waypoint;
        if (i + 1 == start.route.size()) {
            entry.waypointEvent.AddListener(Call(&finish, &game::FinishPanel::FinishPanelOpen, "Finish"));
        }
        route->waypointList.push_back(std::move(entry));
    }
    for (size_t i = 0; i < start.coins.size(); ++i) {
        Trigger(scene, group, "Coin " + std::to_string(i + 1), start.coins[i], layout.pickupRadius)
            ->AddComponent<game::CoinBasket>();
    }
    Trigger(scene, group, "AdToken", start.adToken, layout.pickupRadius)->AddComponent<game::NoAdsCoin>();
    group->SetActive(false);
}

/// The race components and screens every level scene has, whatever its layout.
struct RaceParts {
    game::GameUI* ui = nullptr;
    game::CarSelectAndCreate* setup = nullptr;
    game::FinishPanel* finish = nullptr;
};

RaceParts BuildRaceParts(engine::Scene& scene) {
    RaceParts parts;
    parts.ui = scene.CreateObject("GameUI")->AddComponent<game::GameUI>();
    parts.setup = scene.CreateObject("CarSelectAndCreate")->AddComponent<game::CarSelectAndCreate>();
    parts.finish = scene.CreateObject("FinishPanel")->AddComponent<game::FinishPanel>();
    BuildScreens(scene, *parts.ui, *parts.setup, *parts.finish);
    BuildCamera(scene);
    scene.CreateObject("DrivingControls")->AddComponent<platform::DrivingControls>();
    return parts;
}

}  // namespace

std::filesystem::path LevelsFolder() {
    return std::filesystem::path(OFFROAD_CONTENT_DIR) / "levels";
}

std::filesystem::path LevelLayoutFile(int buildIndex) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%02d.json", buildIndex);
    return LevelsFolder() / name;
}

void BuildLevelScene(engine::Scene& scene, const LevelLayout& layout) {
    RaceParts parts = BuildRaceParts(scene);

    engine::GameObject* ground = scene.CreateObject("Ground");
    ground->GetTransform()->SetPosition({0.0f, layout.groundHeight - layout.groundSize.y * 0.5f, 0.0f});
    ground->AddComponent<engine::BoxCollider>()->SetSize(layout.groundSize);

    for (const VehicleTemplate& vehicle : MakeVehicleTemplates(scene)) {
        parts.setup->CarList.push_back(vehicle.root);
    }
    for (int position = 1; position <= static_cast<int>(layout.starts.size()); ++position) {
        BuildStart(scene, layout, position, *parts.setup, *parts.finish);
    }
}

void BuildLevelSceneFromFile(engine::Scene& scene, const std::filesystem::path& layoutFile) {
    std::string error;
    std::optional<LevelLayout> layout = LoadLevelLayout(layoutFile, error);
    if (!layout) {
        engine::Log::Error(error + "; the level is built without its layout");
        BuildRaceParts(scene);
        return;
    }
    BuildLevelScene(scene, *layout);
}

engine::SceneDefinition LevelSceneDefinition(int buildIndex, std::string name) {
    return {std::move(name), [buildIndex](engine::Scene& scene) {
                BuildLevelSceneFromFile(scene, LevelLayoutFile(buildIndex));
            }};
}

}  // namespace content
