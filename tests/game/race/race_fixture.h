#pragma once

#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene.h"
#include "engine/ui/text.h"
#include "game/race/car_select_and_create.h"
#include "game/race/game_ui.h"
#include "platform/ads/ad_service.h"
#include "tests/support/engine_fixture.h"

namespace race_test {

/// An engine fixture that starts every test from a fresh saved game, no registered race instances,
/// the listener at its defaults and a fresh advertising service.
class RaceFixture : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        engine::SetPrefsFile({});
        game::CarSelectAndCreate::ResetInstance();
        game::GameUI::ResetInstance();
        engine::AudioListener::Reset();
        platform::SetAds(nullptr);
    }
    void TearDown() override {
        testing_support::EngineFixture::TearDown();
        game::CarSelectAndCreate::ResetInstance();
        game::GameUI::ResetInstance();
        engine::AudioListener::Reset();
    }
    /// Runs frames of exactly that many seconds.
    void Seconds(double seconds, float frame) {
        const int count = static_cast<int>(seconds / frame + 0.5);
        for (int i = 0; i < count; ++i) {
            mEngine->Tick(frame);
        }
    }
};

/// Text widgets of the race set-up, each showing "authored" until the race writes it.
inline void AddRaceTexts(engine::Scene& scene, game::CarSelectAndCreate& setup) {
    auto make = [&scene](const char* name) {
        auto* text = scene.CreateObject(name)->AddComponent<engine::Text>();
        text->SetText("authored");
        return text;
    };
    setup.CurrentTime = make("CurrentTime");
    setup.FinishCurrentTime = make("FinishCurrentTime");
    setup.TrackScore = make("TrackScore");
    setup.OffroadScore = make("OffroadScore");
    setup.TotalCoin = make("TotalCoin");
    setup.OffRoadCoin = make("OffRoadCoin");
    setup.AdsCoinText = make("AdsCoinText");
}

}  // namespace race_test
