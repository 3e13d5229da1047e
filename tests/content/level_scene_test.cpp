/*
 * Builds whole race scenes from level layout files and checks them from the bare scene up to a
 * driven vehicle. The fixture clears the state that outlives a scene, Open builds one and finds
 * its setup component, and Frames then lets the setup pick the start and vehicle stored in the
 * saved game. Tests that need a certain start or vehicle therefore write the saved game before
 * they call Open. The later tests follow the result at run time: stamped layers, camera, race
 * labels, and the drag and ruts of soft ground.
 */
#include "content/level_scene.h"

#include <fstream>

#include "content/content_paths.h"
#include "content/fine_print_pool.h"
#include "content/puddle_splash.h"
#include "content/soft_ground_shape.h"
#include "content/track_content.h"
#include "content/vehicle_paints.h"
#include "content/vehicles.h"
#include "content/world_content.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/shader.h"
#include "engine/graphics/texture2d.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/quality_settings.h"
#include "engine/render/screen.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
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
#include "platform/interface/text_layout.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"
#include "tests/platform/interface/shared_atlas.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_prefs.h"

using namespace engine;

namespace {

// The setup pointer belongs to the scene of the latest Open. A test that resets mEngine must call
// Open again before it uses setup or anything else it took from the old scene.
class LevelScene : public testing_support::EngineFixture {
protected:
    // The quality level is shared by the whole process and one test lowers it. Resetting it here
    // also covers a test that a failed ASSERT ended early, since GoogleTest still runs TearDown
    // then.
    void TearDown() override {
        EngineFixture::TearDown();
        QualitySettings::Reset();
    }
    // Preferences, the two singleton instances and the ad service would otherwise carry over from
    // the scene before. Tests that open several scenes call this again themselves, because
    // GoogleTest runs it just once per test.
    void SetUp() override {
        SetPrefsFile({});
        game::CarSelectAndCreate::ResetInstance();
        game::GameUI::ResetInstance();
        platform::SetAds(nullptr);
    }
    // The path is captured by value, so the scene builder owns its copy and does not depend on
    // this parameter staying alive.
    void Open(std::filesystem::path file = content::LevelLayoutFile(2)) {
        StartEngine({[file](Scene& s) { content::BuildLevelSceneFromFile(s, file); }});
        setup = Active()->FindComponent<game::CarSelectAndCreate>();
    }
    game::CarSelectAndCreate* setup = nullptr;
};

}  // namespace

// Looks at the scene straight after Open, with no call to Frames, so the setup has not yet shown
// the group of a chosen start. Once frames have run, the played start's group is active, and the
// check for hidden groups would fail for it.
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
        // The index is padded to two digits and starts at 0, so CarList[3] is named "Vehicle 03 "
        // plus the name in its spec. The order of CarList must match that of VehicleSpecs and
        // VehiclePaintMaterials, as all three are read with the same n.
        EXPECT_EQ(car->Name(), "Vehicle " + std::string(n < 10 ? "0" : "") + std::to_string(n) + " " +
                                   content::VehicleSpecs()[n].name);
    }
    // Starts are numbered from 1 to 10, unlike the vehicles, which count from 0.
    for (int p = 1; p <= 10; ++p) {
        ASSERT_TRUE(*setup->StartMarker(p)) << p;
        GameObject* group = setup->StartObjects(p)->Get();
        ASSERT_NE(group, nullptr) << p;
        EXPECT_FALSE(group->ActiveSelf()) << p;
        auto* route =
            group->GetTransform()->Find("Route")->GetGameObject()->GetComponent<game::WaypointController>();
        ASSERT_NE(route, nullptr) << p;
        ASSERT_GE(route->waypointList.size(), 1u);
        // On a route with a single waypoint that one is also the last, so it needs both listeners.
        // With three waypoints the expected counts are 1, 1 and 2.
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
                             content::race_buttons::NextLevel, "Waypoint Arrow", "Terrain", "StartTimeUI"}) {
        EXPECT_NE(Active()->FindObject(name), nullptr) << name;
    }
}

// Goes through level files 2 to 11 in one test. Each round clears the saved state and drops the
// old engine first, so the error count and the objects found belong to that level alone.
TEST_F(LevelScene, EverySceneBuildsItsTerrainObstaclesAndTheGroundOfItsStarts) {
    for (int index = 2; index <= 11; ++index) {
        SetUp();
        mEngine.reset();
        Open(content::LevelLayoutFile(index));
        ASSERT_NE(setup, nullptr) << index;
        GameObject* terrain = Active()->FindObject("Terrain");
        ASSERT_NE(terrain, nullptr) << index;
        auto* surface = terrain->GetComponent<game::Furrow_Object>();
        ASSERT_NE(surface, nullptr) << index;
        EXPECT_TRUE(surface->frw_UseShaderType) << "firm ground takes tracks in its canvas";
        EXPECT_TRUE(surface->frw_SurfaceRepairShader);
        ASSERT_TRUE(surface->frw_RenderTex());
        ASSERT_TRUE(surface->frw_TrackMaterial());
        EXPECT_EQ(surface->frw_TrackMaterial()->GetShader()->Name(), "Furrow/Ground");
        // Compares pointers, not contents: the ground material must sample the very canvas that
        // the wheels stamp, or tracks would be drawn into a texture that the ground never shows.
        EXPECT_EQ(surface->frw_TrackMaterial()->GetTexture("_DispTex").get(),
                  static_cast<engine::Texture*>(surface->frw_RenderTex().get()));
        EXPECT_NE(terrain->GetComponent<MeshCollider>(), nullptr) << index;
        int solidObstacles = 0;
        for (GameObject* object : Active()->Objects()) {
            // The bool adds 1 for each object whose name starts with "Obstacle " and that has a
            // collider. Scenery without a collider may exist, but at least one obstacle has to be
            // solid.
            solidObstacles +=
                object->Name().starts_with("Obstacle ") && object->GetComponent<Collider>() != nullptr;
        }
        EXPECT_GT(solidObstacles, 0) << index;
        EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0) << index;

        // The first start's group holds its soft ground (vertex mode, on the soft layer, its worker
        // on) and a mud spray just beyond it that marks the firm ground.
        GameObject* group = setup->StartObjects(1)->Get();
        ASSERT_NE(group, nullptr);
        // The true argument takes in inactive objects. The group is still hidden at this point, so
        // a search of active children alone would come back empty.
        std::vector<game::Furrow_Object*> soft = group->GetComponentsInChildren<game::Furrow_Object>(true);
        ASSERT_FALSE(soft.empty()) << index;
        for (game::Furrow_Object* patch : soft) {
            EXPECT_FALSE(patch->frw_UseShaderType);
            EXPECT_TRUE(patch->frw_MultithreadingSupported);
            EXPECT_TRUE(patch->frw_RepairSurface);
            EXPECT_EQ(patch->GetGameObject()->Layer(), content::kSoftGroundLayer);
        }
        EXPECT_FALSE(group->GetComponentsInChildren<game::Furrow_Particles>(true).empty());
    }
    // Scenes with water have puddles on their routes.
    mEngine.reset();
    SetUp();
    Open(content::LevelLayoutFile(3));
    GameObject* group = setup->StartObjects(1)->Get();
    ASSERT_NE(group, nullptr);
    // Find gives null when there is no such child, so the result is tested before its game object
    // is asked for. A missing puddle then fails the ASSERT below instead of crashing the test run.
    GameObject* puddle = group->GetTransform()->Find("Puddle")
                             ? group->GetTransform()->Find("Puddle")->GetGameObject()
                             : nullptr;
    ASSERT_NE(puddle, nullptr);
    EXPECT_TRUE(puddle->GetComponent<content::PuddleSplash>()->fluidTemplate);
}

// Loads the layout a second time, apart from the scene, to have a terrain to measure the built
// meshes against. Start 3 is the one played, so its shapes must have a mesh while those of the
// other nine starts must have none.
TEST_F(LevelScene, OnlyThePlayedStartsSoftGroundIsBuiltAndItLiesOnTheTerrainAtRest) {
    const std::filesystem::path file = content::LevelLayoutFile(11);
    std::vector<std::string> problems;
    std::optional<content::LoadedLevel> level = content::LoadLevel(file, content::ContentDir(), problems);
    ASSERT_TRUE(level) << problems.front();
    game::SavedGame::SetCurrentLevelPosition(3);
    Open(file);
    Frames(1);
    for (int p = 1; p <= 10; ++p) {
        std::vector<content::SoftGroundShape*> shapes =
            setup->StartObjects(p)->Get()->GetComponentsInChildren<content::SoftGroundShape>(true);
        ASSERT_FALSE(shapes.empty()) << p;
        for (content::SoftGroundShape* shape : shapes) {
            const std::shared_ptr<Mesh>& mesh =
                shape->GetGameObject()->GetComponent<MeshFilter>()->SharedMesh();
            if (p != 3) {
                EXPECT_FALSE(mesh) << "start " << p << " never woke";
                continue;
            }
            ASSERT_TRUE(mesh);
            ASSERT_EQ(mesh->VertexCount(), 129 * 129);
            const glm::vec3 centre = shape->centre;
            // Works on a copy, so recalculating the normals leaves the mesh under test as it was.
            // The copy gives the normals that the finished shape should have, and the loop
            // compares them one by one.
            Mesh flat = *mesh;
            flat.RecalculateNormals();
            for (int i = 0; i < mesh->VertexCount(); ++i) {
                const glm::vec3 v = mesh->Vertices()[i];
                // Vertices are relative to the shape's centre and lie 0.03 above the terrain. With
                // a terrain height of 4.0 and a centre at 3.5, the local height is 0.53. The
                // comparison is exact, so computing the sum in another order on either side could
                // fail by the last bit of a float.
                ASSERT_EQ(v.y, level->terrain->HeightAt(centre.x + v.x, centre.z + v.z) - centre.y + 0.03f)
                    << i;
                // The fourth colour component carries the undisturbed height of each vertex, so it
                // has to equal the y of a patch that no wheel has pressed yet.
                ASSERT_EQ(mesh->Colours()[i].w, v.y) << "its rest height, " << i;
                ASSERT_EQ(mesh->Normals()[i], flat.Normals()[i]) << "the normals of its shape, " << i;
            }
            auto* surface = shape->GetGameObject()->GetComponent<game::Furrow_Object>();
            EXPECT_EQ(surface->startingVertices(), mesh->Vertices()) << "the surface copied the built shape";
        }
    }
    EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0);
}

// Checks the three stamp layers of every wheel of every vehicle at two quality levels. The layers
// are told apart by index, so 0 is the broad track, 1 the tread and 2 the rut, and a change in
// their order has to be made here too.
TEST_F(LevelScene, WheelsStampFirmGroundWithoutDragFinePrintsWithTreadAndRutSoftGroundWithIt) {
    // The lowest quality level has coarser tiles: a tread print keeps its width in metres there.
    for (const int quality : {QualitySettings::GetQualityLevel(), 0}) {
        QualitySettings::SetQualityLevel(quality);
        mEngine.reset();
        Open();
        ASSERT_NE(setup, nullptr);
        auto* pool = Active()->FindComponent<content::FinePrintPool>();
        ASSERT_TRUE(pool && !pool->Tiles().empty());
        float density = 0.0f;
        for (const Ref<GameObject>& tile : pool->Tiles()) {
            const std::shared_ptr<RenderTexture>& canvas =
                tile->GetComponent<game::Furrow_Object>()->frw_RenderTex();
            ASSERT_TRUE(canvas);
            EXPECT_EQ(canvas->Width(), quality == 0 ? 256 : 512) << quality;
            // Pixels per metre of a tile. A canvas of 512 pixels over 16 m gives 32, one of 256
            // pixels gives 16, so a tyre 0.3 m wide would cover 9.6 or 4.8 texels. The tread size
            // below has to follow this figure for the print to keep its width in metres.
            density = static_cast<float>(canvas->Width()) / pool->settings.tileSide;
        }
        for (std::size_t v = 0; v < setup->CarList.size(); ++v) {
            const Ref<GameObject>& car = setup->CarList[v];
            std::vector<game::Furrow_Track*> emitters =
                car->GetComponentsInChildren<game::Furrow_Track>(true);
            ASSERT_EQ(emitters.size(), 4u) << car->Name();
            for (std::size_t w = 0; w < emitters.size(); ++w) {
                const game::Furrow_Track* emitter = emitters[w];
                ASSERT_EQ(emitter->TrackLayer.size(), 3u);
                const game::frw_TrackLayer& tyre = emitter->TrackLayer[0];
                EXPECT_EQ(tyre.frw_TrackGraphic, content::TyreTrackGraphic());
                EXPECT_TRUE(tyre.frw_TrackBrush);
                EXPECT_FALSE(tyre.frw_EnableEvents) << "firm ground never drags";
                // The masks hold one bit per layer, so a result of 0 means the broad track shares
                // no layer with soft ground or fine print tiles.
                EXPECT_EQ(tyre.frw_AllowedLayers & content::kSoftGroundLayers, 0u);
                EXPECT_EQ(tyre.frw_AllowedLayers & content::kFinePrintLayers, 0u);
                // The tread: as wide as this wheel's tyre at the tiles' density, laid a tyre's width on.
                const game::frw_TrackLayer& tread = emitter->TrackLayer[1];
                // The emitters must come in the same order as the wheels in the spec, since w
                // indexes both. Otherwise a vehicle with unequal tyres would get the wrong print
                // width on some wheels.
                const float width = content::VehicleSpecs()[v].look.wheels[w].width;
                EXPECT_EQ(tread.frw_TrackGraphic, content::TyreTreadGraphic());
                EXPECT_FALSE(tread.frw_EnableEvents);
                EXPECT_EQ(tread.frw_AllowedLayers, content::kFinePrintLayers | content::kSoftGroundLayers);
                EXPECT_FLOAT_EQ(tread.frw_StampSpacing, width);
                // The track size spans the whole stamped patch, of which the tread fills only the
                // share kTreadPatchShare. If that share were a half, a print of 9.6 texels would
                // need a size of 19.2.
                EXPECT_NEAR(tread.frw_TrackSize * content::kTreadPatchShare, width * density, 1e-3f);
                // Last, so the rut layer has the last word on the drag.
                const game::frw_TrackLayer& rut = emitter->TrackLayer[2];
                EXPECT_TRUE(rut.frw_EnableEvents);
                EXPECT_EQ(rut.frw_AllowedLayers, content::kSoftGroundLayers);
            }
        }
    }
}

// Runs two frames to let the setup place the vehicle, then 600 more to let the countdown finish.
// At 1/60 s a frame those are 10 s.
TEST_F(LevelScene, StartingPutsTheChosenVehicleAtTheMarkerAndTheCameraFollowsIt) {
    game::SavedGame::SetCurrentLevelPosition(4);
    game::SavedGame::SetSelectCarNumber(12);
    Open();
    Frames(2);
    EXPECT_TRUE(setup->StartPosition4Objects->ActiveSelf());
    platform::VehicleController* vehicle = platform::VehiclePackage::CurrentVehicle();
    ASSERT_NE(vehicle, nullptr);
    // A result of 0 from rfind at position 0 means the name starts with this text, so whatever
    // follows the number does not matter. The saved number is the index into CarList, which makes
    // this the thirteenth vehicle.
    EXPECT_EQ(vehicle->GetGameObject()->Name().rfind("Vehicle 12", 0), 0u)
        << vehicle->GetGameObject()->Name();
    // The fine print tiles have followed it to its marker.
    RaycastHit tile;
    // The ray starts 5 m above the vehicle and is limited to the fine print layers, so neither the
    // vehicle's own body nor the terrain can be hit in place of the tile.
    ASSERT_TRUE(Physics::Raycast(vehicle->GetTransform()->Position() + glm::vec3(0, 5, 0), {0, -1, 0}, 30.0f,
                                 content::kFinePrintLayers, tile));
    EXPECT_EQ(tile.GetGameObject()->Name().rfind("FinePrintTile", 0), 0u);
    ASSERT_NE(vehicle->engineSound.Get(), nullptr);
    EXPECT_EQ(vehicle->engineSound->GetGameObject()->GetTransform()->Root(), vehicle->GetTransform());
    EXPECT_TRUE(vehicle->engineSound->IsPlaying()) << "the engine runs from the start";
    // Leaves half a metre of play, because the vehicle has already been through two frames and
    // need not rest exactly on its marker.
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

TEST_F(LevelScene, TheRaceScreenReadsTheRouteAndKeepsItsCornersAtAWidePhonesEdges) {
    game::SavedGame::SetCurrentLevelNumber(3);
    game::SavedGame::SetCurrentLevelPosition(4);
    Open();
    Frames(3);
    // Looks the object up on every call, so a later call reads the label as the latest frame left
    // it.
    auto text = [this](const char* name) {
        return Active()->FindObject(name)->GetComponent<engine::Text>()->GetText();
    };
    auto* route = Active()->FindComponent<game::WaypointController>();
    ASSERT_NE(route, nullptr);
    const int total = route->TotalWaypoints;
    // The test goes on to the second checkpoint, so a route of one would leave nothing to count on
    // to.
    ASSERT_GE(total, 2);
    // The label follows the saved numbers, as Open still builds its default file, level 2. The
    // value agrees with ten starts to a level and levels counted from 2: (3 - 2) * 10 + 4 = 14.
    EXPECT_EQ(text("RouteLevel"), "Level 14");
    EXPECT_EQ(text("RouteCheckpoint"), "checkpoint 1/" + std::to_string(total));
    EXPECT_TRUE(text("RouteSpeed").ends_with(" km/h")) << text("RouteSpeed");
    platform::VehicleController* vehicle = platform::VehiclePackage::CurrentVehicle();
    ASSERT_NE(vehicle, nullptr);
    glm::vec3 offset =
        route->currentWaypoint->GetTransform()->Position() - vehicle->GetTransform()->Position();
    // Height is left out, so the label shows the distance over the ground: 3 m across, 4 m ahead
    // and any climb reads "5 m". The length is rounded to the nearest metre, not cut off.
    offset.y = 0.0f;
    EXPECT_EQ(text("RouteDistance"),
              std::to_string(static_cast<int>(std::lround(glm::length(offset)))) + " m");

    // Driving into the first checkpoint turns the counter to the second.
    vehicle->GetTransform()->SetPosition(route->currentWaypoint->GetTransform()->Position());
    Frames(3);
    EXPECT_EQ(text("RouteCheckpoint"), "checkpoint 2/" + std::to_string(total));
    // The longest counter a route makes reads on one line at the label's size and weight.
    auto* counter = Active()->FindObject("RouteCheckpoint")->GetComponent<engine::Text>();
    // Measures with the label's own font size and style, so enlarging the label or making it
    // bolder fails here once the text would no longer fit its width.
    platform::interface::TextSetting setting;
    setting.pixelSize = static_cast<float>(counter->fontSize);
    setting.style = counter->fontStyle;
    EXPECT_LE(platform::interface::LineWidth(testing_support::SharedAtlas(), U"checkpoint 64/64", setting),
              counter->GetGameObject()->GetComponent<engine::RectTransform>()->size.x);

    // On a 19.5:9 phone the HUD's corners and the thumb controls sit at the screen's edges, not
    // inside a centred 16:9 band (which would leave 210 px on each side here).
    Screen::SetSize(2340, 1080);
    auto rect = [this](const char* name) {
        return Active()->FindObject(name)->GetComponent<engine::RectTransform>()->ScreenRectangle();
    };
    EXPECT_GT(rect(content::race_buttons::Pause).Max().x, 2340.0f - 40.0f);
    EXPECT_GT(rect("RouteCheckpoint").Max().x, 2340.0f - 250.0f);
    EXPECT_LT(rect("CurrentTime").Min().x, 40.0f);
    EXPECT_LT(rect("SteerLeft").Min().x, 60.0f);
    EXPECT_GT(rect("Gas").Max().x, 2340.0f - 60.0f);
    EXPECT_GT(rect(content::race_buttons::Pause).Max().y, 1080.0f - 40.0f);
    // The screen size is global too. The checks since SetSize are EXPECTs, which do not leave the
    // test when they fail, so the size is put back even then.
    Screen::Reset();
}

// The layout parses as JSON but has an empty list of starts. The error must name both the file and
// the field, and the level is turned down as a whole: no terrain is built, although the terrain
// entry is there, while the pause button, the race screen and the setup still exist.
TEST_F(LevelScene, ABadLayoutFileIsLoggedAndTheSceneStillOffersItsScreens) {
    TempFolder folder;
    const auto file = folder.Path() / "level_04.json";
    std::ofstream(file) << R"({"name": "x", "terrain": {"heightmap": "terrain/quarry.png", "size": [100, 100],
                                 "height": [0, 10]}, "starts": []})";
    Open(file);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "level file 'level_04.json': field 'starts'"));
    EXPECT_NE(Active()->FindObject(content::race_buttons::Pause), nullptr);
    EXPECT_NE(Active()->FindComponent<game::GameUI>(), nullptr);
    EXPECT_EQ(Active()->FindObject("Terrain"), nullptr);
    EXPECT_NE(setup, nullptr);
}

// Drives start 1 with vehicle 0 straight over its first soft patch and records the drag on the
// way. Ruts and drag are gathered separately, as the ruts come from a worker thread at a time the
// test cannot foresee.
TEST_F(LevelScene, TheStartingVehicleRunsFreeOnFirmGroundThenRutsTheSoftPatchThroughItsWorker) {
    game::SavedGame::SetCurrentLevelPosition(1);
    game::SavedGame::SetSelectCarNumber(0);
    Open();
    Frames(1);
    GameObject* patchObject = Active()->FindObject("MudPatch");
    ASSERT_NE(patchObject, nullptr);
    auto* patch = patchObject->GetComponent<game::Furrow_Object>();
    ASSERT_NE(patch, nullptr);
    EXPECT_FALSE(patch->frw_UseShaderType);
    EXPECT_GE(patch->storedVertices().size(), 129u * 129u);
    EXPECT_TRUE(patch->Multithread()) << "the worker thread runs in the game";
    platform::VehicleController* vehicle = platform::VehiclePackage::CurrentVehicle();
    ASSERT_NE(vehicle, nullptr);
    auto* body = vehicle->GetGameObject()->GetComponent<Rigidbody>();
    // Throttle on the buttons, no steering: the first patch lies straight ahead on the route.
    platform::DrivingControls::SetControllerMode(0);
    platform::DrivingInput throttle;
    throttle.throttle = 0.6f;
    // Compares all vertices with those the surface started from, so a single pressed vertex is
    // enough to count as a rut.
    const auto pressed = [patch] { return patch->storedVertices() != patch->startingVertices(); };
    bool rutted = false;
    bool crossed = false;  // been on the patch and off it again
    float firmDrag = 0.0f;
    float fastest = 0.0f;
    float softDrag = 0.0f;
    float softAngularDrag = 0.0f;
    // The worker may press the ruts well after the wheels passed (a loaded machine): the drag is
    // judged where the vehicle is, the ruts whenever they come.
    for (int frame = 0; frame < 60 * 25 && !(rutted && crossed); ++frame) {
        // The loop ends as soon as the patch is both rutted and crossed, or after 60 * 25 = 1500
        // frames, which is 25 s of driving. In the second case the checks below decide what was
        // missing.
        platform::DrivingControls::Current()->SetButtons(throttle);
        Frames(1);
        rutted = rutted || pressed();
        const glm::vec3 offset =
            vehicle->GetTransform()->Position() - patchObject->GetTransform()->Position();
        const float distance = glm::length(glm::vec2(offset.x, offset.z));
        // Distance is measured over the ground from the patch's centre. Beyond 12 m the vehicle
        // counts as off the patch and within 3 m as on it. In between nothing is recorded, since
        // some wheels may be on soft ground and others not.
        if (distance > 12.0f) {
            // A soft drag above 0 shows that the vehicle has been near the centre before, so being
            // far away now means it has crossed. Firm ground values are taken only on the
            // approach, before the patch has had any effect on the drag.
            if (softDrag > 0.0f) {
                crossed = true;
            } else {
                firmDrag = std::max(firmDrag, body->Drag());
                fastest = std::max(fastest, vehicle->ForwardSpeed());
            }
        } else if (distance < 3.0f) {
            softDrag = std::max(softDrag, body->Drag());
            softAngularDrag = std::max(softAngularDrag, body->AngularDrag());
        }
    }
    ASSERT_TRUE(rutted);
    // These are the highest values seen, so the firm figure also proves that the drag never rose
    // above the free pair at any sampled frame of the approach.
    EXPECT_FLOAT_EQ(firmDrag, 0.25f) << "firm ground keeps the free pair";
    EXPECT_GT(fastest, 8.0f) << "on firm ground the vehicle gathers speed";
    EXPECT_FLOAT_EQ(softDrag, 1.0f) << "soft ground puts the vehicle on the heavy pair";
    EXPECT_FLOAT_EQ(softAngularDrag, 10.0f);
    // Moved vertices alone do not tell which thread pressed them. The count of passes shows that
    // the worker really ran.
    EXPECT_GT(patch->WorkerPasses(), 0u) << "the ruts were pressed on the worker";
}
