/*
 * Runs a race set-up frame by frame and checks what its clock texts, coin payments and saved
 * balances come to. Where pickups are involved, a body falls through trigger spheres, so the
 * payment comes from physics contact and not from a direct call. Fixed frame lengths make the
 * expected times exact. Text widgets filled by AddRaceTexts start as "authored", so finding that
 * word later proves the race has not written there yet. One test starts no engine at all and pays
 * the fallback instance directly.
 */
#include <glm/glm.hpp>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/time/time.h"
#include "game/race/car_select_and_create.h"
#include "game/race/coin_basket.h"
#include "game/race/no_ads_coin.h"
#include "game/state/saved_keys.h"
#include "tests/game/race/race_fixture.h"
#include "tests/support/physics_builders.h"

using namespace engine;

namespace {

// The sphere is a trigger, so a falling body passes through and can reach the next pickup below.
// The object is returned so that the caller can add the component that decides what the pickup
// pays.
GameObject* Pickup(Scene& s, const std::string& name, const glm::vec3& position, float radius) {
    GameObject* object = s.CreateObject(name);
    object->GetTransform()->SetPosition(position);
    auto* trigger = object->AddComponent<SphereCollider>();
    trigger->SetRadius(radius);
    trigger->SetIsTrigger(true);
    return object;
}

/// A race set-up with its texts, a ground, and pickups stacked above it that a falling box goes
/// through: `coins` coin pickups and `tokens` ad-token pickups.
void BuildClockScene(Scene& s, int coins, int tokens) {
    auto* setup = s.CreateObject("CarSelectAndCreate")->AddComponent<game::CarSelectAndCreate>();
    race_test::AddRaceTexts(s, *setup);
    testing_support::StaticBox(s, "Ground", {0, -0.5f, 0}, {50, 1, 50});
    // Pickups sit 3 apart and coins come lowest. With 2 coins and 1 token they are at heights 3, 6
    // and 9, and the box starts at 12, above them all.
    float height = 3.0f;
    for (int i = 0; i < coins; ++i, height += 3.0f)
        Pickup(s, "Coin " + std::to_string(i), {0, height, 0}, 1.0f)->AddComponent<game::CoinBasket>();
    for (int i = 0; i < tokens; ++i, height += 3.0f)
        Pickup(s, "Token " + std::to_string(i), {0, height, 0}, 1.0f)->AddComponent<game::NoAdsCoin>();
    if (coins + tokens > 0)
        testing_support::DynamicBox(s, "Faller", {0, height, 0}, glm::vec3(0.5f), 10.0f);
}

class RaceClock : public race_test::RaceFixture {
protected:
    void Open(int coins = 0, int tokens = 0) {
        // The counts are captured by value because the scene function runs again when the scene is
        // reloaded, long after Open has returned.
        StartEngine({[coins, tokens](Scene& s) { BuildClockScene(s, coins, tokens); }});
        setup = Active()->FindComponent<game::CarSelectAndCreate>();
    }
    // An empty reference reads as "(missing)", so a lost widget fails the comparison with a clear
    // text instead of crashing the test.
    std::string Text(const Ref<Text>& text) { return text ? text->GetText() : "(missing)"; }
    game::CarSelectAndCreate* setup = nullptr;
};

}  // namespace

TEST_F(RaceClock, NothingChangesBeforeFiveSecondsAndTheFirstFrameAfterShowsThatFramesTime) {
    Open();
    Seconds(4.9, 0.02f);
    EXPECT_EQ(Text(setup->CurrentTime), "authored");
    EXPECT_EQ(Text(setup->TotalCoin), "authored");
    int frames = 0;
    // The cap of 20 frames, 0.4 s, turns a clock that never starts into a failed check instead of
    // an endless loop.
    while (Text(setup->CurrentTime) == "authored" && frames < 20) {
        Eng().Tick(0.02f);
        ++frames;
    }
    // The bound lies a little under 5 s because adding up 0.02 many times can round the start to a
    // neighbouring frame.
    EXPECT_GE(Time::Now(), 4.97);
    EXPECT_EQ(Text(setup->CurrentTime), "Time: 00:00.02");
    EXPECT_EQ(Text(setup->FinishCurrentTime), "Time: 00:00.02");
    EXPECT_EQ(Text(setup->TrackScore), "TRACK:50");
    EXPECT_EQ(Text(setup->OffroadScore), "OFF ROAD:0");
    EXPECT_EQ(Text(setup->TotalCoin), "TOTAL:100");
    EXPECT_EQ(Text(setup->OffRoadCoin), "authored") << "the running counts change only at pickups";
}

TEST_F(RaceClock, TheClockCountsScaledTimeAndStopsForGoodAtTheFinish) {
    Open();
    Seconds(4.75, 0.25f);  // the frame that ends the delay, at 5 s, counts whole
    Seconds(60.0, 0.25f);
    EXPECT_EQ(Text(setup->CurrentTime), "Time: 01:00.00");
    // A time scale of 0 still runs frames but adds nothing to the clock. The scribbled text shows
    // that the widget is rewritten even then.
    Time::SetTimeScale(0.0f);
    setup->CurrentTime->SetText("scribbled");
    Seconds(2.0, 0.25f);
    EXPECT_EQ(Text(setup->CurrentTime), "Time: 01:00.00") << "paused: rewritten with the same value";
    Time::SetTimeScale(1.0f);
    Seconds(1.0, 0.25f);
    EXPECT_EQ(Text(setup->CurrentTime), "Time: 01:01.00");
    setup->TimerStatus = true;
    Seconds(3.0, 0.25f);
    EXPECT_EQ(Text(setup->CurrentTime), "Time: 01:01.00");
    EXPECT_EQ(Text(setup->FinishCurrentTime), "Time: 01:01.00");
}

TEST_F(RaceClock, TwoCoinsAndOneTokenPayTheRaceAndTheSavedBalancesOnce) {
    game::SavedGame::SetGameScore(1000);
    game::SavedGame::SetNoAdsGameScore(4);
    Open(2, 1);
    // Six seconds cover both the fall and the five-second delay, after which the score texts are
    // first written.
    Seconds(6.0, 1.0f / 60.0f);
    EXPECT_EQ(Active()->FindObject("Coin 0"), nullptr) << "a taken pickup is removed";
    EXPECT_EQ(Active()->FindObject("Token 0"), nullptr);
    EXPECT_EQ(Text(setup->OffRoadCoin), "Off Road Coins: 200");
    EXPECT_EQ(Text(setup->AdsCoinText), "Ads Coin: 1");
    EXPECT_EQ(Text(setup->TrackScore), "TRACK:50");
    EXPECT_EQ(Text(setup->OffroadScore), "OFF ROAD:200");
    EXPECT_EQ(Text(setup->TotalCoin), "TOTAL:300");
    // The saved balance grows only by the pickups, 1000 + 2 * 100 = 1200; the TOTAL text, 300,
    // also holds 100 that is not saved here.
    EXPECT_EQ(game::SavedGame::GameScore(), 1200);
    EXPECT_EQ(game::SavedGame::NoAdsGameScore(), 5);
}

TEST_F(RaceClock, APickupPaysOnceWhenTwoCollidersOfOneBodyEnterInTheSameStep) {
    StartEngine({[](Scene& s) {
        auto* setup = s.CreateObject("CarSelectAndCreate")->AddComponent<game::CarSelectAndCreate>();
        race_test::AddRaceTexts(s, *setup);
        Pickup(s, "Coin", {0, 0, 0}, 3.0f)->AddComponent<game::CoinBasket>();
        GameObject* body = s.CreateObject("Body");
        body->GetTransform()->SetPosition({0, 6, 0});
        body->AddComponent<Rigidbody>()->SetMass(5.0f);
        // The two boxes are children of one body and mirror each other around x = 0, so they reach
        // the sphere in the same step. Paying per collider would give 200 instead of 100.
        for (float x : {-0.6f, 0.6f}) {
            GameObject* part = s.CreateObject("Part", body);
            part->GetTransform()->SetLocalPosition({x, 0, 0});
            part->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.5f));
        }
    }});
    Seconds(2.0, 1.0f / 60.0f);
    EXPECT_EQ(Active()->FindObject("Coin"), nullptr);
    EXPECT_EQ(game::SavedGame::GameScore(), 100);
}

TEST_F(RaceClock, RestartingStartsTheRaceAtZeroCoinsAndKeepsTheSavedBalance) {
    Open(2, 0);
    // Three seconds end before the clock starts, so this also shows that pickups pay during the
    // delay.
    Seconds(3.0, 1.0f / 60.0f);
    EXPECT_EQ(game::SavedGame::GameScore(), 200);
    Eng().Scenes().LoadScene(0);
    Frames(2);
    // The component is looked up again because `setup` still points into the scene that was
    // replaced.
    auto* again = Active()->FindComponent<game::CarSelectAndCreate>();
    EXPECT_EQ(&game::CarSelectAndCreate::Instance(), again);
    EXPECT_FLOAT_EQ(again->OffroadCoin, 0.0f);
    EXPECT_EQ(game::SavedGame::GameScore(), 200);
    Seconds(3.0, 1.0f / 60.0f);
    EXPECT_EQ(game::SavedGame::GameScore(), 400);
}

// With no scene, Instance() still returns a usable object. A payment raises the running count
// first, then logs the missing text and goes no further, so the saved balances stay at 0.
TEST_F(RaceClock, WithoutASetUpAPaymentCountsInTheDetachedInstanceAndStopsBeforeTheSavedBalance) {
    game::CarSelectAndCreate& detached = game::CarSelectAndCreate::Instance();
    detached.CoinPlus(100);
    detached.AdsCoinPlus(1);
    EXPECT_FLOAT_EQ(detached.OffroadCoin, 100.0f);
    EXPECT_FLOAT_EQ(detached.AdsCoin, 1.0f);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "'OffRoadCoin' is missing"));
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "'AdsCoinText' is missing"));
    EXPECT_EQ(game::SavedGame::GameScore(), 0);
    EXPECT_EQ(game::SavedGame::NoAdsGameScore(), 0);
}

TEST_F(RaceClock, MissingClockTextsAreLoggedEveryFrameOnceTheClockRuns) {
    StartEngine(
        {[](Scene& s) { s.CreateObject("CarSelectAndCreate")->AddComponent<game::CarSelectAndCreate>(); }});
    Seconds(4.5, 0.25f);
    EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0);
    // These four frames end at 4.75, 5.0, 5.25 and 5.5 s. The clock runs in the last three, hence
    // at least 3 messages.
    Seconds(1.0, 0.25f);
    EXPECT_GE(mLog.Count("'CurrentTime' is missing"), 3);
}
