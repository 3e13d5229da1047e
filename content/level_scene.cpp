/*
 * Builds a playable race scene in code from a level layout and its terrain.
 * BuildLevelSceneFromFile loads the level and passes it to BuildLevelScene, which first makes the
 * race components, screens and camera through BuildRaceParts, then the ground, obstacles and
 * vehicles, and last one marker and one inactive object group per start. The parts are joined by
 * plain pointers and by actions bound to buttons and checkpoint events, so a component has to
 * exist before the step that wires it. A refused level still gets the race parts, but no ground,
 * vehicles or starts.
 */
#include "content/level_scene.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "content/backdrop.h"
#include "content/content_paths.h"
#include "content/driving_controls_ui.h"
#include "content/fade_overlay.h"
#include "content/fine_print_pool.h"
#include "content/focus_content.h"
#include "content/ground_content.h"
#include "content/ground_look.h"
#include "content/looks/race_looks.h"
#include "content/map_edge.h"
#include "content/scene_action.h"
#include "content/service_settings.h"
#include "content/sound_clips.h"
#include "content/track_content.h"
#include "content/ui_builder.h"
#include "content/vehicles.h"
#include "content/world_content.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/input/key_code.h"
#include "engine/log/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/race/car_select_and_create.h"
#include "game/race/coin_basket.h"
#include "game/race/finish_panel.h"
#include "game/race/follow_current_vehicle.h"
#include "game/race/game_ui.h"
#include "game/race/guide_arrow_facing.h"
#include "game/race/no_ads_coin.h"
#include "game/race/route_hud.h"
#include "game/race/run_button.h"
#include "game/race/smooth_follow.h"
#include "game/race/vehicle_recovery.h"
#include "game/race/waypoint.h"
#include "game/race/waypoint_controller.h"
#include "platform/vehicle/driving_controls.h"

namespace content {
namespace {

/// The race's event sounds: on one object of their own, so they outlive the pickups that play them.
struct RaceSounds {
    // These pointers do not own the sources, which live on scene objects made by MakeRaceSounds.
    engine::AudioSource* coin = nullptr;
    engine::AudioSource* adToken = nullptr;
    engine::AudioSource* checkpoint = nullptr;
    engine::AudioSource* finish = nullptr;
};

// Makes one holder object with a child per clip, each child named after its clip, so every event
// has its own source.
RaceSounds MakeRaceSounds(engine::Scene& scene) {
    engine::GameObject* holder = scene.CreateObject("RaceSounds");
    auto make = [&](std::string_view clip) {
        auto* source = scene.CreateObject(std::string(clip), holder)->AddComponent<engine::AudioSource>();
        // These sounds answer events, so none of them may start by itself when the scene wakes.
        source->playOnAwake = false;
        source->SetClip(SoundClip(clip));
        return source;
    };
    // The order has to match the fields of RaceSounds, since the values are assigned by position.
    return {make(sounds::kCoin), make(sounds::kAdToken), make(sounds::kCheckpoint), make(sounds::kFinish)};
}

/// A scene action that plays a sound of the race.
std::function<void()> PlaySound(engine::AudioSource* source) {
    // The action receives the source as its argument and captures nothing itself.
    return SceneAction(source, "race sound", [](engine::AudioSource& live) { live.Play(); });
}

/// The race screen, pause panel, finish panel, fade and loading panel, sounds, and the three race
/// components that drive them.
void BuildScreens(engine::Scene& scene, game::GameUI& ui, game::CarSelectAndCreate& setup,
                  game::FinishPanel& finish, game::VehicleRecovery& recovery) {
    // Everything below is laid out on a canvas of 1280 × 720 units, with y growing upwards: a
    // label at y = 660 is near the top.
    UiBuilder build(scene);
    const glm::vec2 button{200, 60};
    const glm::vec2 line{360, 40};
    engine::GameObject* canvas = build.Rect("Canvas", nullptr, {0, 0}, {1280, 720});
    scene.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();

    engine::GameObject* raceScreen = build.Rect("RaceScreen", canvas, {0, 0}, {1280, 720});
    // The HUD's corners keep to the screen's corners on a phone wider than 16:9.
    engine::GameObject* topLeft = build.Rect("HudTopLeft", raceScreen, {0, 0}, {1280, 720});
    // The corner holders cover the full canvas, so their children keep canvas coordinates; only
    // the anchor differs, (0, 1) for top left and (1, 1) for top right.
    topLeft->GetComponent<engine::RectTransform>()->screenAnchor = glm::vec2(0.0f, 1.0f);
    engine::GameObject* topRight = build.Rect("HudTopRight", raceScreen, {0, 0}, {1280, 720});
    topRight->GetComponent<engine::RectTransform>()->screenAnchor = glm::vec2(1.0f, 1.0f);
    engine::Button* pause = build.MakeButton(race_buttons::Pause, topRight, {1140, 640}, {120, 60}, "II",
                                             SceneAction(&ui, race_buttons::Pause, &game::GameUI::PauseGame));
    // The setup component keeps pointers to these labels; the texts given here are only what they
    // show at first.
    setup.CurrentTime = build.Label("CurrentTime", topLeft, {20, 660}, line, "Time: 00:00.00");
    setup.OffRoadCoin = build.Label("OffRoadCoin", topLeft, {20, 620}, line, "Off Road Coins: 0");
    setup.AdsCoinText = build.Label("AdsCoinText", topLeft, {20, 580}, line, "Ads Coin: 0");
    // The route read-out: where the player is on the route, big enough to read at a glance.
    auto* routeHud = raceScreen->AddComponent<game::RouteHud>();
    // Wide enough for "checkpoint 12/20" on one line at its size.
    engine::Text* level = build.Label("RouteLevel", topRight, {660, 660}, {460, 40}, "Level");
    engine::Text* checkpoint = build.Label("RouteCheckpoint", topRight, {660, 604}, {460, 52}, "");
    engine::Text* distance = build.Label("RouteDistance", topRight, {660, 556}, {460, 48}, "");
    engine::Text* speed = build.Label("RouteSpeed", topLeft, {20, 520}, {300, 52}, "0 km/h");
    // Right alignment lines the three texts up at x = 660 + 460 = 1120, which leaves 20 units
    // before the pause button at 1140.
    for (engine::Text* text : {level, checkpoint, distance}) {
        text->alignment = engine::TextAnchor::MiddleRight;
        text->fontStyle = engine::FontStyle::Bold;
    }
    checkpoint->fontSize = 40;
    distance->fontSize = 36;
    speed->fontSize = 40;
    speed->fontStyle = engine::FontStyle::Bold;
    routeHud->LevelText = level;
    routeHud->CheckpointText = checkpoint;
    routeHud->DistanceText = distance;
    routeHud->SpeedText = speed;
    engine::Text* countdown = build.Label("StartTimeUI", raceScreen, {540, 320}, {200, 120}, "Ready");
    // The countdown label carries its own audio source, silent until something plays it.
    countdown->GetGameObject()->AddComponent<engine::AudioSource>()->playOnAwake = false;
    countdown->alignment = engine::TextAnchor::MiddleCenter;
    countdown->fontStyle = engine::FontStyle::Bold;

    // The panel is centred: 340 + 600 + 340 = 1280 across and 160 + 400 + 160 = 720 up.
    engine::GameObject* pausePanel =
        build.Panel("PausePanel", canvas, {340, 160}, {600, 400}, {0, 0, 0, 0.7f})->GetGameObject();
    build.MakeButton(race_buttons::Resume, pausePanel, {200, 300}, button, "Resume",
                     SceneAction(&ui, race_buttons::Resume, &game::GameUI::ResumeGame));
    // The chain ends on the RunButton added to the button's object, so the R key is tied to
    // Restart. The Restart button on the finish panel gets no key.
    build
        .MakeButton(race_buttons::Restart, pausePanel, {200, 220}, button, "Restart",
                    SceneAction(&ui, race_buttons::Restart, &game::GameUI::RestartGame))
        ->GetGameObject()
        ->AddComponent<game::RunButton>()
        ->keyPress = engine::KeyCode::Letter('r');
    build.MakeButton(race_buttons::Menu, pausePanel, {200, 140}, button, "Menu",
                     SceneAction(&ui, race_buttons::Menu, &game::GameUI::MainMenu));
    engine::Toggle* audio = build.MakeToggle("AudioToggle", pausePanel, {60, 40}, "Sound", true);
    engine::Toggle* music = build.MakeToggle("MusicToggle", pausePanel, {340, 40}, "Music", true);
    BindToggle(audio, &ui, "race screen", &game::GameUI::DisableAudio);
    BindToggle(music, &ui, "race screen", &game::GameUI::DisableMusic);
    // Hidden only after its children are built and bound; the race screen reaches it later through
    // the root pointer set in ui.panels.
    pausePanel->SetActive(false);

    engine::GameObject* finishPanel =
        build.Panel("FinishPanel1", canvas, {240, 100}, {800, 520}, {0, 0, 0, 0.75f})->GetGameObject();
    setup.FinishCurrentTime =
        build.Label("FinishCurrentTime", finishPanel, {40, 440}, line, "Time: 00:00.00");
    setup.TrackScore = build.Label("TrackScore", finishPanel, {40, 390}, line, "TRACK:50");
    setup.OffroadScore = build.Label("OffroadScore", finishPanel, {40, 340}, line, "OFF ROAD:0");
    setup.TotalCoin = build.Label("TotalCoin", finishPanel, {40, 290}, line, "TOTAL:100");
    build.MakeButton(race_buttons::Restart, finishPanel, {40, 60}, button, "Restart",
                     SceneAction(&ui, race_buttons::Restart, &game::GameUI::RestartGame));
    build.MakeButton(race_buttons::Menu, finishPanel, {300, 60}, button, "Menu",
                     SceneAction(&ui, race_buttons::Menu, &game::GameUI::MainMenu));
    // The button is kept in a variable because FinishPanel needs its object as well as the panel.
    engine::Button* next =
        build.MakeButton(race_buttons::NextLevel, finishPanel, {560, 60}, button, "Next level",
                         SceneAction(&ui, race_buttons::NextLevel, &game::GameUI::NextLevel));
    finishPanel->SetActive(false);
    finish.FinishPanel1 = finishPanel;
    finish.FinisNextLevelButton = next->GetGameObject();
    // Has to follow the finish panel, which it takes as an argument. The result can be null, so it
    // is tested before the fade is attached.
    game::OnScreenDrivingControls* onScreen =
        BuildOnScreenDrivingControls(scene, build, raceScreen, finishPanel);

    // Sits in the top right holder below the route texts, and Backspace is tied to the same
    // button.
    build
        .MakeButton(race_buttons::ResetVehicle, topRight, {1140, 520}, {120, 60}, "RESET",
                    SceneAction(&recovery, race_buttons::ResetVehicle, &game::VehicleRecovery::PressReset))
        ->GetGameObject()
        ->AddComponent<game::RunButton>()
        ->keyPress = engine::KeyCode::Backspace;
    // Over the race screen and its panels, under the load's fade; it only darkens, as that one.
    engine::Image* resetFade = build.Panel("ResetFade", canvas, {0, 0}, {1280, 720}, {0, 0, 0, 1}, false);
    // The image covers the whole canvas, so without this it could take the pointer from the
    // buttons beneath it.
    resetFade->raycastTarget = false;
    recovery.fade = resetFade->GetGameObject()->AddComponent<engine::Animator>();
    recovery.fade->opacityParameter = game::kFadeOutParameter;
    // The fade time is read from the recovery settings once, here; settings changed after this
    // line do not reach the animator.
    recovery.fade->blendSeconds = recovery.settings.fadeSeconds;
    // Looks the marker up on each call instead of storing it, since the markers are made after the
    // screens. It gives null when the setup component is gone, when it has no slot for the
    // position, or when the slot's object is gone.
    recovery.startMarker = [handle = engine::Ref<game::CarSelectAndCreate>(&setup)](int position) {
        game::CarSelectAndCreate* live = handle.Get();
        engine::Ref<engine::GameObject>* marker = live ? live->StartMarker(position) : nullptr;
        return marker ? marker->Get() : nullptr;
    };

    // Escape pauses the race and resumes it from the pause panel; Return presses the focused
    // button, or the next level on the finish panel. The race screen steers with the arrow keys, so
    // it shows no focus.
    AddFocusNavigator(scene, {{"PausePanel", race_buttons::Resume, race_buttons::Resume},
                              {"FinishPanel1", "", race_buttons::NextLevel},
                              {"RaceScreen", race_buttons::Pause, "", false}});

    // Drawn last, over everything; once a load fades it out, it catches the pointer.
    FadeLoadPieces pieces = MakeFadeLoadPieces(scene, canvas);
    // The fade is made last to be drawn on top, so the driving controls, built earlier, can only
    // be given it now.
    if (onScreen) {
        onScreen->fade = pieces.fade;
    }

    auto* musicSource = scene.CreateObject("RaceMusic")->AddComponent<engine::AudioSource>();
    musicSource->SetClip(SoundClip(sounds::kRaceMusic));
    musicSource->loop = true;
    musicSource->SetVolume(sounds::kMusicVolume);

    // Hands the finished pieces to GameUI in one place. This must stay behind the code that
    // creates them, as the fields take the pointers as they are now.
    ui.panels.gameStart.root = raceScreen;
    ui.panels.gameStart.startTimeUI = countdown;
    ui.panels.gameStart.loading = pieces.loadingPanel;
    ui.panels.gameStart.loadingBar = pieces.loadingBar;
    ui.panels.gameStart.FadeBackGround = pieces.fade;
    ui.panels.gamePuased.root = pausePanel;
    ui.panels.gamePuased.audioToggle = audio;
    ui.panels.gamePuased.musicToggle = music;
    ui.sounds.music = musicSource;
    ui.sounds.countDown = SoundClip(sounds::kCountdownTick);
    ui.sounds.countStart = SoundClip(sounds::kCountdownStart);
    ui.PauseButton = pause;
    ui.startTimeFontSize = 120;
    // Only the game id and the test flag are passed on to the race screen.
    const platform::AdSettings ads = LoadAdSettings();
    ui.gameId = ads.gameId;
    ui.testMode = ads.testMode;
}

/// The follow camera with the guide arrow in front of it.
void BuildCamera(engine::Scene& scene) {
    // The position set here is just a starting pose; SmoothFollow and FollowCurrentVehicle are
    // added to move the camera after a vehicle.
    engine::GameObject* camera = scene.CreateObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->GetTransform()->SetPosition({0, 5, -10});
    camera->AddComponent<engine::Camera>();
    auto* follow = camera->AddComponent<game::SmoothFollow>();
    follow->distance = 8.0f;
    follow->height = 3.5f;
    follow->rotationDamping = 3.0f;
    follow->heightDamping = 2.0f;
    follow->chase.headingFromForward = true;
    follow->chase.turnLeadSeconds = 0.25f;
    follow->chase.keepClear = true;
    camera->AddComponent<game::FollowCurrentVehicle>();
    // As a child of the camera the arrow keeps its place in view, 1.2 up and 4 ahead. Its name is
    // WaypointController's own constant, so the two cannot drift apart.
    engine::GameObject* arrow = scene.CreateObject(game::WaypointController::kArrowName, camera);
    arrow->GetTransform()->SetLocalPosition({0, 1.2f, 4});
    arrow->AddComponent<game::GuideArrowFacing>();
    looks::DressGuideArrow(scene, *arrow);
}

// Makes a sphere that reports contact without blocking. Coins and the ad token share it and add
// their own pickup component and look.
engine::GameObject* Trigger(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                            const glm::vec3& position, float radius) {
    engine::GameObject* object = scene.CreateObject(name, parent);
    object->GetTransform()->SetPosition(position);
    auto* collider = object->AddComponent<engine::SphereCollider>();
    collider->SetRadius(radius);
    collider->SetIsTrigger(true);
    return object;
}

/// The direction a route runs at a point: from the route point before the nearest one to it.
glm::vec3 HeadingAt(const StartLayout& start, const glm::vec3& point) {
    // Picks the leg whose midpoint is nearest to the point. From (0, 0, 0) through (0, 0, 100) to
    // (100, 0, 100) the midpoints are (0, 0, 50) and (50, 0, 100); for (40, 0, 100) the second is
    // nearer, 10 against about 64, so the result is (100, 0, 0). The vector keeps the leg's length
    // and is not normalised.
    glm::vec3 previous = start.position;
    // World +z is the answer when the route is empty or has no leg with a length.
    glm::vec3 best{0.0f, 0.0f, 1.0f};
    float bestDistance = 1e30f;
    for (const glm::vec3& next : start.route) {
        const float distance = glm::length(point - (previous + next) * 0.5f);
        // A leg between two equal points has no direction, so it may not win however near it is.
        if (distance < bestDistance && next != previous) {
            bestDistance = distance;
            best = next - previous;
        }
        previous = next;
    }
    return best;
}

/// One start position's marker and object group: its route, coins and ad token.
void BuildStart(engine::Scene& scene, const LevelLayout& layout,
                const std::shared_ptr<const Terrain>& terrain, int position, game::CarSelectAndCreate& setup,
                game::FinishPanel& finish, const RaceSounds& raceSounds) {
    // Positions count from 1 and the layout's list from 0. The caller must pass 1 to
    // starts.size(), and the setup component must have a slot for that position, since the slots
    // are written directly.
    const StartLayout& start = layout.starts[static_cast<size_t>(position - 1)];
    const std::string prefix = "StartPosition" + std::to_string(position);
    engine::GameObject* marker = scene.CreateObject(prefix);
    marker->GetTransform()->SetPositionAndRotation(start.position, engine::EulerToQuat(start.rotation));
    *setup.StartMarker(position) = marker;

    // The marker stays outside this group, so switching the group off does not hide the start
    // position itself.
    engine::GameObject* group = scene.CreateObject(prefix + "Objects");
    *setup.StartObjects(position) = group;

    engine::GameObject* routeObject = scene.CreateObject("Route", group);
    auto* route = routeObject->AddComponent<game::WaypointController>();
    route->configureMode = game::Switch::Off;
    route->arrowTargetSmooth = 4.0f;
    // Must equal the number of entries pushed onto waypointList, which the loop below ensures by
    // adding one per route point.
    route->TotalWaypoints = static_cast<int>(start.route.size());
    for (size_t i = 0; i < start.route.size(); ++i) {
        // Names and waypoint numbers count from 1, so route[0] becomes "Waypoint 1" with number 1.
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
        // The look gets the direction of arrival, measured from the previous point or, for the
        // first checkpoint, from the start, and a flag for the last one.
        looks::DressCheckpoint(scene, *checkpoint, layout.checkpointSize,
                               start.route[i] - (i == 0 ? start.position : start.route[i - 1]),
                               i + 1 == start.route.size());
        // Each checkpoint starts switched off, apart from its group, so activating the group alone
        // does not show the whole route.
        checkpoint->SetActive(false);

        game::WaypointComponents entry;
        entry.waypointName = "Checkpoint " + std::to_string(number);
        entry.waypoint = waypoint;
        // The last point is the finish: it opens the finish panel and plays the finish sound,
        // while the others only play the checkpoint sound. A route of one point has a finish and
        // nothing else.
        if (i + 1 == start.route.size()) {
            entry.waypointEvent.AddListener(
                SceneAction(&finish, "Finish", &game::FinishPanel::FinishPanelOpen));
            entry.waypointEvent.AddListener(PlaySound(raceSounds.finish));
        } else {
            entry.waypointEvent.AddListener(PlaySound(raceSounds.checkpoint));
        }
        // The list is filled in route order, so entry i holds waypoint number i + 1. The entry is
        // not used after the move.
        route->waypointList.push_back(std::move(entry));
    }
    for (size_t i = 0; i < start.coins.size(); ++i) {
        engine::GameObject* coin =
            Trigger(scene, group, "Coin " + std::to_string(i + 1), start.coins[i], layout.pickupRadius);
        // The pickup plays a source that lives outside this group, so the sound does not depend on
        // the coin's own object.
        coin->AddComponent<game::CoinBasket>()->pickupSound = raceSounds.coin;
        looks::DressCoin(scene, *coin);
    }
    // Exactly one token is made per start; the layout has no way to leave it out.
    engine::GameObject* token = Trigger(scene, group, "AdToken", start.adToken, layout.pickupRadius);
    token->AddComponent<game::NoAdsCoin>()->pickupSound = raceSounds.adToken;
    looks::DressAdToken(scene, *token);
    // Soft ground and puddles belong to the group: only the played start's patches wake, so only
    // their meshes, canvases, colliders and worker threads exist.
    for (const SoftGroundLayout& patch : start.softGround) {
        // The patch also gets the direction of the nearest route leg, taken from this start's own
        // route.
        AddSoftGround(scene, group, patch, terrain, HeadingAt(start, patch.position));
    }
    // The canvas resolution follows from the terrain alone, so it is worked out once for all
    // puddles of the start.
    PuddleSettings puddleSettings;
    puddleSettings.canvasPixelsPerMetre = GroundCanvasPixelsPerMetre(*terrain);
    for (const glm::vec3& puddle : start.puddles) {
        AddPuddle(scene, puddle, puddleSettings, group);
    }
    // Switched off after everything is in it, so each start is built but idle until its group is
    // activated through the setup component.
    group->SetActive(false);
}

/// The race components and screens every level scene has, whatever its layout.
struct RaceParts {
    // Plain pointers to components on scene objects; nothing here deletes them.
    game::GameUI* ui = nullptr;
    game::CarSelectAndCreate* setup = nullptr;
    game::FinishPanel* finish = nullptr;
    game::VehicleRecovery* recovery = nullptr;
};

// The four components come first because BuildScreens takes references to them and stores labels,
// panels and actions in them. Both a good and a refused level pass through here.
RaceParts BuildRaceParts(engine::Scene& scene) {
    RaceParts parts;
    parts.ui = scene.CreateObject("GameUI")->AddComponent<game::GameUI>();
    parts.setup = scene.CreateObject("CarSelectAndCreate")->AddComponent<game::CarSelectAndCreate>();
    parts.finish = scene.CreateObject("FinishPanel")->AddComponent<game::FinishPanel>();
    parts.recovery = scene.CreateObject("VehicleRecovery")->AddComponent<game::VehicleRecovery>();
    BuildScreens(scene, *parts.ui, *parts.setup, *parts.finish, *parts.recovery);
    BuildCamera(scene);
    scene.CreateObject("DrivingControls")->AddComponent<platform::DrivingControls>();
    return parts;
}

}  // namespace

std::filesystem::path LevelsFolder() {
    return ContentDir() / "levels";
}

std::filesystem::path LevelLayoutFile(int buildIndex) {
    char name[32];
    // The index is padded to two digits and never cut: 2 gives "level_02.json" and 112 gives
    // "level_112.json". The longest int takes 11 characters, 23 in all with the closing zero, so
    // the 32 bytes are enough.
    std::snprintf(name, sizeof name, "level_%02d.json", buildIndex);
    return LevelsFolder() / name;
}

// The terrain is taken by reference and copied once below, so the caller may let go of its own
// after this returns.
void BuildLevelScene(engine::Scene& scene, const LevelLayout& layout, const Terrain& terrain) {
    RaceParts parts = BuildRaceParts(scene);
    engine::GameObject* ground = AddTerrain(scene, terrain, layout.terrain.colour);
    // Without a renderer or a material the ground stays undressed and there is no backdrop.
    // DressGround changes the shared material in place, so it runs before the backdrop is given
    // the same one.
    if (auto* renderer = ground->GetComponent<engine::MeshRenderer>();
        renderer && renderer->SharedMaterial()) {
        DressGround(*renderer->SharedMaterial(), GroundLookOf(layout.name, layout.terrain.colour));
        AddBackdrop(scene, terrain, renderer->SharedMaterial());
    }
    AddMapEdge(scene, terrain);
    constexpr float kFallBelowGround = 10.0f;
    // The limit follows the level's lowest ground: with a minimum height of -5 m a vehicle counts
    // as fallen below -15 m.
    parts.recovery->settings.fallBelowHeight = terrain.MinHeight() - kFallBelowGround;
    // One copy for the race's whole life: recovery and the soft ground that wakes follow it.
    const auto shared = std::make_shared<const Terrain>(terrain);
    // Capturing the shared_ptr by value keeps the terrain alive as long as this function exists;
    // capturing the parameter would leave a dangling reference once the build is over.
    parts.recovery->groundHeight = [shared](float x, float z) { return shared->HeightAt(x, z); };
    FinePrintSettings fine = FinePrintSettings::ForQuality();
    fine.colour = layout.terrain.colour;
    // The pool begins at the first start. The origin stands in when there are no starts, because
    // front() on an empty vector is undefined.
    AddFinePrintPool(scene, shared, layout.starts.empty() ? glm::vec3(0.0f) : layout.starts.front().position,
                     fine);
    // Obstacles go into the scene itself and not into a start's group, so they are there whichever
    // start is played.
    for (const ObstacleLayout& obstacle : layout.obstacles) {
        AddObstacle(scene, obstacle);
    }
    // CarList keeps the order in which the templates are returned.
    for (const VehicleTemplate& vehicle : MakeVehicleTemplates(scene)) {
        parts.setup->CarList.push_back(vehicle.root);
    }
    // Made once before the loop, so all starts share the same four sources.
    const RaceSounds raceSounds = MakeRaceSounds(scene);
    for (int position = 1; position <= static_cast<int>(layout.starts.size()); ++position) {
        BuildStart(scene, layout, shared, position, *parts.setup, *parts.finish, raceSounds);
    }
}

// A refused level is not fatal: each problem is logged on its own line, followed by one summary
// naming the file.
void BuildLevelSceneFromFile(engine::Scene& scene, const std::filesystem::path& layoutFile) {
    std::vector<std::string> problems;
    std::optional<LoadedLevel> level = LoadLevel(layoutFile, ContentDir(), problems);
    if (!level) {
        for (const std::string& problem : problems) {
            engine::Log::Error(problem);
        }
        engine::Log::Error("level file '" + layoutFile.filename().string() +
                           "' is refused; the level is built without its layout");
        // The returned parts are dropped, as there is no layout to connect them to. The screens,
        // camera and driving controls still exist.
        BuildRaceParts(scene);
        return;
    }
    // The level stays alive until this call returns, which is long enough because the scene works
    // on its own terrain copy.
    BuildLevelScene(scene, level->layout, *level->terrain);
}

engine::SceneDefinition LevelSceneDefinition(int buildIndex, std::string name) {
    // Only the index is captured. The level file is read when the scene is built, not when the
    // definition is made, so each build picks up the file as it is then.
    return {std::move(name), [buildIndex](engine::Scene& scene) {
                BuildLevelSceneFromFile(scene, LevelLayoutFile(buildIndex));
            }};
}

}  // namespace content
