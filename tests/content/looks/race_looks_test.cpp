/*
 * Builds scenes through the engine fixture and checks that race objects carry drawable meshes and
 * the components that move them. The first test loads a level from its layout file and walks its
 * routes, coins, tokens, arrow and one start group. The second dresses a single coin by hand and
 * compares its pose across frames. The fixture clears the game's shared instances around each
 * test, so one test's instances don't reach the next.
 */
#include "content/looks/race_looks.h"

#include <gtest/gtest.h>

#include "content/level_scene.h"
#include "content/looks/spinner.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/race/car_select_and_create.h"
#include "game/race/game_ui.h"
#include "game/race/waypoint.h"
#include "game/race/waypoint_controller.h"
#include "platform/ads/ad_service.h"
#include "tests/support/engine_fixture.h"

namespace {

// A null object, a missing filter, an unset mesh and a mesh without triangles all give false, so a
// lookup's result can be passed straight in.
bool ShowsAMesh(const engine::GameObject* object) {
    auto* filter = object ? object->GetComponent<engine::MeshFilter>() : nullptr;
    return filter && filter->SharedMesh() && !filter->SharedMesh()->Triangles().empty();
}

class RaceLooks : public testing_support::EngineFixture {
protected:
    // Runs before StartEngine, so the scene is built with fresh instances and no advert service
    // set.
    void SetUp() override {
        game::CarSelectAndCreate::ResetInstance();
        game::GameUI::ResetInstance();
        platform::SetAds(nullptr);
    }
    // The base teardown runs first, so the two instances still exist while it works and are
    // cleared only afterwards.
    void TearDown() override {
        EngineFixture::TearDown();
        game::CarSelectAndCreate::ResetInstance();
        game::GameUI::ResetInstance();
    }
};

}  // namespace

TEST_F(RaceLooks, EveryCheckpointCoinTokenAndTheArrowHasALook) {
    StartEngine({[](engine::Scene& s) { content::BuildLevelSceneFromFile(s, content::LevelLayoutFile(2)); }});
    int gates = 0, finishes = 0, coins = 0, tokens = 0;
    for (game::WaypointController* route : Active()->FindComponents<game::WaypointController>(true)) {
        for (size_t i = 0; i < route->waypointList.size(); ++i) {
            engine::Transform* gate = route->waypointList[i].waypoint->GetTransform()->Find("Gate");
            ASSERT_NE(gate, nullptr);
            EXPECT_TRUE(ShowsAMesh(gate->GetGameObject()));
            engine::Transform* banner = gate->Find("Banner");
            ASSERT_NE(banner, nullptr);
            EXPECT_TRUE(ShowsAMesh(banner->GetGameObject()));
            // The last waypoint of a route is its finish: in a list of n, indices 0 to n-2 must
            // pulse and n-1 must not.
            const bool pulses = banner->GetGameObject()->GetComponent<content::looks::Pulse>() != nullptr;
            EXPECT_EQ(pulses, i + 1 < route->waypointList.size())
                << "the finish is chequered, the others pulse";
            ++gates;
            finishes += !pulses;
        }
    }
    for (engine::GameObject* object : Active()->Objects()) {
        // A match at position 0 is a prefix test. The space belongs to the prefix, so "Coin 1" is
        // taken and the child "CoinLook" is passed over.
        if (object->Name().rfind("Coin ", 0) != 0 && object->Name() != "AdToken")
            continue;
        const bool coin = object->Name() != "AdToken";
        engine::Transform* look = object->GetTransform()->Find(coin ? "CoinLook" : "AdTokenLook");
        ASSERT_NE(look, nullptr) << object->Name();
        EXPECT_TRUE(ShowsAMesh(look->GetGameObject()));
        EXPECT_NE(look->GetGameObject()->GetComponent<content::looks::Spinner>(), nullptr);
        coins += coin;
        tokens += !coin;
    }
    // Each route that has waypoints adds one finish, so ten finishes are ten such routes.
    EXPECT_EQ(finishes, 10);
    EXPECT_GT(gates, finishes);
    EXPECT_GT(coins, 10);
    EXPECT_EQ(tokens, 10);
    EXPECT_TRUE(ShowsAMesh(Active()->FindObject(game::WaypointController::kArrowName)));
    // Puddles and mud sprays belong to their start position's group, shown with it.
    engine::GameObject* group = Active()->FindObject("StartPosition1Objects");
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->GetTransform()->Find("Puddle"), nullptr);
    EXPECT_TRUE(ShowsAMesh(group->GetTransform()->Find("Puddle")->Find("PuddleWater")->GetGameObject()));
    ASSERT_NE(group->GetTransform()->Find("MudSpray"), nullptr);
    EXPECT_TRUE(ShowsAMesh(group->GetTransform()->Find("MudSpray")->Find("MudMound")->GetGameObject()));
}

TEST_F(RaceLooks, CoinsSpinAndBob) {
    StartEngine({[](engine::Scene& s) {
        engine::GameObject* coin = s.CreateObject("Coin 1");
        coin->GetTransform()->SetPosition({0, 2, 0});
        content::looks::DressCoin(s, *coin);
    }});
    engine::Transform* look = Active()->FindObject("CoinLook")->GetTransform();
    Frames(1);
    const glm::quat before = look->Rotation();
    const float y = look->Position().y;
    Frames(20);
    // The dot product of two unit quaternions is the cosine of half the angle between them, and
    // the absolute value treats q and -q as one rotation. Below 0.99 means a turn of more than
    // about 16 degrees.
    EXPECT_LT(std::abs(glm::dot(before, look->Rotation())), 0.99f) << "turned";
    EXPECT_NE(look->Position().y, y) << "bobbed";
    EXPECT_NEAR(look->Position().y, 2.0f, 0.2f);
}
