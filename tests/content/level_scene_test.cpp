#include "content/level_scene.h"

#include <fstream>

#include "content/puddle_splash.h"
#include "content/track_content.h"
#include "content/vehicle_paints.h"
#include "content/vehicles.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/texture2d.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/preference_store.h"
#include "game/ground/furrow_object.h"
#include "game/ground/furrow_particles.h"
#include "game/ground/furrow_track.h"
#include "game/race/car_select_and_create.h"
#include "game/race/finish_panel.h"
#include "game/race/game_ui.h"
#include "game/race/smooth_follow.h"
#include "game/race/waypoint.h"
#include "game/race/waypoint_controller.h"
#include "game/state/saved_keys.h"
#include "platform/ads/ad_service.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_prefs.h"

using namespace engine;

namespace {

class LevelScene : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        SetPrefsFile({});
        game::CarSelectAndCreate::ResetInstance();
        game::GameUI::ResetInstance();
        platform::SetAds(nullptr);
    }
    void Open(std::filesystem::path file = content::LevelLayoutFile(2)) {
        StartEngine({[file](Scene& s) { content::BuildLevelSceneFromFile(s, file); }});
        setup = Active()->FindComponent<game::CarSelectAndCreate>();
    }
    game::CarSelectAndCreate* setup = nullptr;
};

}  // namespace

TEST_F(LevelScene, HoldsTwentyFiveVehicleTemplatesTenMarkersAndTenHiddenGroups) {
    Open();
    ASSERT_NE(setup, nullptr);
    ASSERT_EQ(setup->CarList.size(), 25u);
    for (size_t n = 0; n < setup->CarList.size(); ++n) {
        GameObject* car = setup->CarList[n].Get();
        ASSERT_NE(car, nullptr) << n;
        EXPECT_TRUE(car->IsTemplate()) << n;
        EXPECT_TRUE(car->CompareTag(content::kPlayerTag)) << n;
        EXPECT_NE(car->GetComponent<platform::VehicleController>(), nullptr) << n;
        EXPECT_NE(car->GetComponent<Rigidbody>(), nullptr) << n;
        EXPECT_NE(car->GetComponent<BoxCollider>(), nullptr) << n;
        EXPECT_EQ(car->GetComponent<platform::VehicleController>()->wheels.size(), 4u) << n;
        EXPECT_NE(car->GetTransform()->Find("Wheel RL"), nullptr) << "room for wheel effects";
        auto* body = car->GetComponent<MeshRenderer>();
        ASSERT_NE(body, nullptr) << n;
        EXPECT_EQ(body->SharedMaterial(), content::VehiclePaintMaterials()[n])
            << "the paint the garage colours";
        EXPECT_EQ(car->Name(), "Vehicle " + std::string(n < 10 ? "0" : "") + std::to_string(n) + " " +
                                   content::VehicleSpecs()[n].name);
    }
    for (int p = 1; p <= 10; ++p) {
        ASSERT_TRUE(*setup->StartMarker(p)) << p;
        GameObject* group = setup->StartObjects(p)->Get();
        ASSERT_NE(group, nullptr) << p;
        EXPECT_FALSE(group->ActiveSelf()) << p;
        auto* route =
            group->GetTransform()->Find("Route")->GetGameObject()->GetComponent<game::WaypointController>();
        ASSERT_NE(route, nullptr) << p;
        ASSERT_GE(route->waypointList.size(), 1u);
        for (size_t i = 0; i < route->waypointList.size(); ++i) {
            const bool last = i + 1 == route->waypointList.size();
            EXPECT_EQ(route->waypointList[i].waypointEvent.ListenerCount(), last ? 2 : 1)
                << "each plays its sound; the last also opens the finish";
            EXPECT_FALSE(route->waypointList[i].waypoint->GetGameObject()->ActiveSelf());
        }
        EXPECT_NE(group->GetTransform()->Find("AdToken"), nullptr) << p;
        EXPECT_NE(group->GetTransform()->Find("Coin 1"), nullptr) << p;
    }
    for (const char* name : {content::race_buttons::Pause, content::race_buttons::Resume,
                             content::race_buttons::Restart, content::race_buttons::Menu,
                             content::race_buttons::NextLevel, "Waypoint Arrow", "Ground", "StartTimeUI"}) {
        EXPECT_NE(Active()->FindObject(name), nullptr) << name;
    }
}

TEST_F(LevelScene, TheGroundTakesTracksFromWheelsPuddleAndMudSpray) {
    Open();
    ASSERT_NE(setup, nullptr);
    GameObject* main = Active()->FindObject("MainGround");
    ASSERT_NE(main, nullptr);
    auto* surface = main->GetComponent<game::Furrow_Object>();
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->frw_UseShaderType);
    EXPECT_TRUE(surface->frw_SurfaceRepairShader);
    EXPECT_TRUE(surface->frw_CanvasRepairCopy);
    EXPECT_TRUE(surface->frw_RenderTex());

    for (const Ref<GameObject>& car : setup->CarList) {
        std::vector<game::Furrow_Track*> emitters = car->GetComponentsInChildren<game::Furrow_Track>(true);
        ASSERT_EQ(emitters.size(), 4u) << car->Name();
        for (game::Furrow_Track* emitter : emitters) {
            ASSERT_EQ(emitter->TrackLayer.size(), 1u);
            const game::frw_TrackLayer& layer = emitter->TrackLayer[0];
            EXPECT_EQ(layer.frw_TrackGraphic, content::TyreTrackGraphic());
            EXPECT_TRUE(layer.frw_TrackBrush);
            EXPECT_TRUE(layer.frw_EnableEvents);
            EXPECT_FALSE(layer.frw_Event_UpdateEventEveryFrame);
        }
    }

    GameObject* puddle = Active()->FindObject("Puddle");
    ASSERT_NE(puddle, nullptr);
    auto* splash = puddle->GetComponent<content::PuddleSplash>();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->fluidTemplate);

    GameObject* spray = Active()->FindObject("MudSpray");
    ASSERT_NE(spray, nullptr);
    EXPECT_NE(spray->GetComponent<ParticleSystem>(), nullptr);
    auto* stamper = spray->GetComponent<game::Furrow_Particles>();
    ASSERT_NE(stamper, nullptr);
    EXPECT_TRUE(stamper->TrackGraphic);
    EXPECT_EQ(spray->GetTransform()->Parent()->GetGameObject(), setup->StartObjects(1)->Get())
        << "shown with the first start position";
}

TEST_F(LevelScene, StartingPutsTheChosenVehicleAtTheMarkerAndTheCameraFollowsIt) {
    game::SavedGame::SetCurrentLevelPosition(4);
    game::SavedGame::SetSelectCarNumber(12);
    Open();
    Frames(2);
    EXPECT_TRUE(setup->StartPosition4Objects->ActiveSelf());
    platform::VehicleController* vehicle = platform::VehiclePackage::CurrentVehicle();
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->GetGameObject()->Name().rfind("Vehicle 12", 0), 0u)
        << vehicle->GetGameObject()->Name();
    ASSERT_NE(vehicle->engineSound.Get(), nullptr);
    EXPECT_EQ(vehicle->engineSound->GetGameObject()->GetTransform()->Root(), vehicle->GetTransform());
    EXPECT_TRUE(vehicle->engineSound->IsPlaying()) << "the engine runs from the start";
    EXPECT_LT(
        glm::distance(vehicle->GetTransform()->Position(), setup->StartPosition4->GetTransform()->Position()),
        0.5f);
    auto* follow = Active()->FindComponent<game::SmoothFollow>();
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->target.Get(), vehicle->GetGameObject());
    Frames(600);
    EXPECT_TRUE(Active()->FindObject("StartTimeUI")->ActiveSelf() == false) << "the countdown is over";
    EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0);
}

TEST_F(LevelScene, ABadLayoutFileIsLoggedAndTheSceneStillOffersItsScreens) {
    TempFolder folder;
    const auto file = folder.Path() / "level_04.json";
    std::ofstream(file) << R"({"name": "x", "ground": {"size": [10, 1, 10]}, "starts": []})";
    Open(file);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "level file 'level_04.json': field 'starts'"));
    EXPECT_NE(Active()->FindObject(content::race_buttons::Pause), nullptr);
    EXPECT_NE(Active()->FindComponent<game::GameUI>(), nullptr);
    EXPECT_EQ(Active()->FindObject("Ground"), nullptr);
    EXPECT_NE(setup, nullptr);
}

TEST_F(LevelScene, TheStartingVehicleDrivesIntoTheSoftPatchOnItsRouteAndPressesRuts) {
    game::SavedGame::SetCurrentLevelPosition(1);
    game::SavedGame::SetSelectCarNumber(0);
    Open();
    GameObject* patchObject = Active()->FindObject("SoftGroundPatch");
    ASSERT_NE(patchObject, nullptr);
    auto* patch = patchObject->GetComponent<game::Furrow_Object>();
    ASSERT_NE(patch, nullptr);
    EXPECT_FALSE(patch->frw_UseShaderType);
    EXPECT_TRUE(patch->frw_RepairSurface);
    EXPECT_GE(patch->storedVertices().size(), 129u * 129u);
    // Throttle on the buttons, no steering: the patch lies straight ahead on the route.
    platform::DrivingControls::SetControllerMode(0);
    platform::DrivingInput throttle;
    throttle.throttle = 0.6f;
    const auto pressed = [patch] { return patch->storedVertices() != patch->startingVertices(); };
    bool rutted = false;
    for (int frame = 0; frame < 60 * 20 && !rutted; ++frame) {
        platform::DrivingControls::Current()->SetButtons(throttle);
        Frames(1);
        rutted = pressed();
    }
    EXPECT_TRUE(rutted);
}
