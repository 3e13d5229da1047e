#include <functional>

#include "app/scripted_clicks.h"
#include "content/level_scene.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/toggle.h"
#include "game/race/car_select_and_create.h"
#include "game/race/game_ui.h"
#include "game/state/saved_keys.h"
#include "platform/ads/ad_service.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/loopback_audio.h"

using namespace engine;
using testing_support::LoopbackRecorder;

namespace {

/// The first level scene as the build makes it, heard through the loopback device.
class LevelSounds : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        SetPrefsFile({});
        game::SavedGame::SetCurrentLevelPosition(1);
        game::CarSelectAndCreate::ResetInstance();
        game::GameUI::ResetInstance();
        platform::SetAds(nullptr);
        platform::DrivingControls::SetControllerMode(0);
        AudioListener::Reset();
        // GTEST_SKIP returns from SetUp, so without the device no engine is started and the test
        // body does not run.
        if (!mRecorder.Available())
            GTEST_SKIP() << "OpenAL has no loopback device";
        Open();
    }
    /// Opens the level afresh, with the listener at its defaults.
    void Open() {
        // The old engine goes first, so the listener is reset with no scene left that could change
        // it before the new one starts.
        mEngine.reset();
        AudioListener::Reset();
        StartEngine({[](Scene& s) { content::BuildLevelSceneFromFile(s, content::LevelLayoutFile(2)); }});
        mRecorder.Run(Eng(), LoopbackRecorder::kFrame);  // the vehicle is made on the first frame
        // Has to follow the first frame, and has to be read again after each Open, since the
        // earlier vehicle went with its engine.
        vehicle = platform::VehicleController::Current();
        ASSERT_NE(vehicle, nullptr);
    }
    void TearDown() override {
        // The listener's settings are global, so a pause set by one test would otherwise silence
        // the next.
        EngineFixture::TearDown();
        AudioListener::Reset();
    }
    /// Mutes every source of the scene but the one on that object, so a window of the recording
    /// holds that sound alone.
    void HearOnly(const GameObject* keep) {
        // Inactive objects are included, so a source that is switched on later is muted too. A
        // null argument matches no object and mutes everything.
        for (AudioSource* source : Active()->FindComponents<AudioSource>(true))
            source->SetMute(source->GetGameObject() != keep);
    }
    // Builds a fresh input each time, so nothing but the throttle is set and the vehicle keeps
    // straight ahead.
    void Throttle(float throttle) {
        platform::DrivingInput input;
        input.throttle = throttle;
        platform::DrivingControls::Current()->SetButtons(input);
    }
    double RmsBetween(double from, double to) const { return testing_support::Rms(mRecorder.Left(from, to)); }

    LoopbackRecorder mRecorder;
    platform::VehicleController* vehicle = nullptr;
};

}  // namespace

TEST_F(LevelSounds, TheEngineIsHeardAndItsPitchRisesWithSpeed) {
    HearOnly(vehicle->engineSound->GetGameObject());
    mRecorder.Run(Eng(), 5.2);  // held at the start: idling
    const float idlePitch = vehicle->engineSound->Pitch();
    Throttle(1.0f);
    mRecorder.Run(Eng(), 5.0);
    EXPECT_GT(vehicle->ForwardSpeed(), 4.0f);
    const float drivingPitch = vehicle->engineSound->Pitch();
    const double now = mRecorder.Now();
    EXPECT_GT(RmsBetween(1.0, 4.0), 0.02) << "the idling engine is heard";
    // The driving window is the last second, when the vehicle has had the longest time to gather
    // speed.
    EXPECT_GT(RmsBetween(now - 1.0, now), RmsBetween(1.0, 4.0)) << "full throttle is louder";
    EXPECT_LT(testing_support::Peak(mRecorder.Left(0.0, now)), 1.0f) << "no clipping";

    // The engine's firing frequency, from the zero crossings of its low-passed sound.
    auto firing = [&](double from, double to) {
        // The low pass weakens the overtones, which would add crossings of their own and make the
        // engine seem to fire faster.
        const std::vector<float> low =
            testing_support::LowPassed(mRecorder.Left(from, to), LoopbackRecorder::kRate, 90.0f);
        // A wave crosses zero twice per cycle, so 100 crossings a second mean 50 Hz.
        return testing_support::ZeroCrossingsPerSecond(low, LoopbackRecorder::kRate) / 2.0;
    };
    const double idle = firing(1.0, 4.0);
    const double driving = firing(now - 1.0, now);
    EXPECT_NEAR(idle, 50.0 * idlePitch, 5.0) << "the loop fires at 50 Hz at pitch 1";
    EXPECT_GT(drivingPitch, 1.3f * idlePitch);
    // Compares ratios, so the heard frequency must follow the pitch setting. With pitches of 0.8
    // and 1.2 the tones would be 40 and 60 Hz, and both ratios 1.5.
    EXPECT_NEAR(driving / idle, drivingPitch / idlePitch, 0.1)
        << "idle " << idle << " Hz, driving " << driving;
}

TEST_F(LevelSounds, TheCountdownTicksThreeTimesThenSoundsTheStart) {
    HearOnly(Active()->FindObject("StartTimeUI"));
    mRecorder.Run(Eng(), 5.5);
    // From a tenth of a second on: the first frame was heard before the others were muted.
    EXPECT_EQ(testing_support::Bursts(mRecorder.Left(0.1, 5.5), LoopbackRecorder::kRate, 0.01), 4);
    EXPECT_GT(RmsBetween(1.0, 1.2), 0.01) << "the first tick at one second";
    EXPECT_GT(RmsBetween(4.0, 4.3), 0.01) << "the start at four seconds";
}

TEST_F(LevelSounds, EachCoinRingsOnce) {
    // Two coins of the level moved onto the vehicle's way, eight and eighteen metres ahead.
    const Transform* car = vehicle->GetTransform();
    GameObject* group = (*game::CarSelectAndCreate::Instance().StartObjects(1)).Get();
    ASSERT_NE(group, nullptr);
    const float ahead[] = {8.0f, 18.0f};
    for (int i = 0; i < 2; ++i) {
        Transform* coin = group->GetTransform()->Find("Coin " + std::to_string(i + 1));
        ASSERT_NE(coin, nullptr);
        // The coins are placed along the vehicle's current heading and 10 apart, so it meets them
        // without steering and the two rings do not run together.
        coin->SetPosition(car->Position() + car->Forward() * ahead[i]);
    }
    // The ring comes from the object named "coin", not from "Coin 1" or "Coin 2", which are gone
    // once collected.
    HearOnly(Active()->FindObject("coin"));
    Throttle(1.0f);
    // The time must cover the countdown, with its start at four seconds, as well as the drive past
    // the second coin.
    mRecorder.Run(Eng(), 11.0);
    EXPECT_EQ(group->GetTransform()->Find("Coin 1"), nullptr) << "driven through";
    EXPECT_EQ(group->GetTransform()->Find("Coin 2"), nullptr);
    EXPECT_EQ(testing_support::Bursts(mRecorder.Left(0.1, 11.0), LoopbackRecorder::kRate, 0.01), 2);
}

TEST_F(LevelSounds, SoundOffThePausedListenerAndThePausedRaceAreSilent) {
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"sound switched off in the pause panel",
         [] {
             ASSERT_TRUE(app::PressWidget("Pause"));
             ASSERT_TRUE(app::PressWidget("AudioToggle"));
             ASSERT_TRUE(app::PressWidget("Resume"));
         }},
        {"listener paused", [] { AudioListener::SetPause(true); }},
        {"race paused", [] { ASSERT_TRUE(app::PressWidget("Pause")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the sound on: the race keeps a switch-off the case before saved.
        game::SavedGame::SetAudioActive(0);
        Open();
        mRecorder.Run(Eng(), 2.0);
        const double before = mRecorder.Now();
        EXPECT_GT(RmsBetween(before - 0.5, before), 0.01) << "music and engine are heard";
        c.act();
        mRecorder.Run(Eng(), 1.0);
        const double after = mRecorder.Now();
        EXPECT_EQ(testing_support::Peak(mRecorder.Left(after - 0.8, after)), 0.0f);
    }
}
