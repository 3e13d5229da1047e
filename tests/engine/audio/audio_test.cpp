/*
 * Drives audio sources through simulated frames of 1/60 s and checks playback time, audible
 * volume, pitch, play counts and the listener's pose. No sound device is involved: the tests read
 * the state that a front end would turn into sound. Volume and pause belong to the static
 * AudioListener and apply to every source, so the fixture resets it before and after each test.
 */
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

class Audio : public testing_support::EngineFixture {
protected:
    void SetUp() override { AudioListener::Reset(); }
    void TearDown() override {
        EngineFixture::TearDown();
        AudioListener::Reset();
    }
    AudioSource* Music() { return Active()->FindObject("Music")->GetComponent<AudioSource>(); }
};

void MusicScene(Scene& s) {
    auto* source = s.CreateObject("Music")->AddComponent<AudioSource>();
    // The clip is given only a length of one second, which is enough for the playback clock to run
    // and loop.
    source->SetClip(std::make_shared<AudioClip>("theme", 1.0f));
    source->loop = true;
}

}  // namespace

TEST_F(Audio, ListenerVolumeStaysInRange) {
    // Values outside 0 to 1 are clamped, and NaN becomes silence.
    const std::pair<float, float> cases[] = {
        {0.5f, 0.5f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {NAN, 0.0f}, {1.0f, 1.0f}};
    for (auto [set, expect] : cases) {
        AudioListener::SetVolume(set);
        EXPECT_FLOAT_EQ(AudioListener::Volume(), expect);
    }
}

TEST_F(Audio, SourcesPlayOnAwakeMuteAndFollowTheListener) {
    StartEngine({MusicScene});
    AudioSource* music = Music();
    EXPECT_TRUE(music->IsPlaying());
    Frames(30);
    // 30 frames of 1/60 s are half of the one-second clip.
    EXPECT_NEAR(music->Time(), 0.5f, 1e-3);
    Frames(40);  // looped past the end of the clip
    EXPECT_TRUE(music->IsPlaying());
    // After 70 frames in total the clock has passed 1.1667 s, and one loop takes off a full
    // second, leaving 0.1667 s.
    EXPECT_NEAR(music->Time(), 70.0f / 60.0f - 1.0f, 1e-3);

    AudioListener::SetVolume(0.25f);
    EXPECT_FLOAT_EQ(music->AudibleVolume(), 0.25f);
    music->SetMute(true);
    EXPECT_FLOAT_EQ(music->AudibleVolume(), 0.0f);
    EXPECT_TRUE(music->IsPlaying());  // muted sources keep playing, unheard
    music->SetMute(false);

    AudioListener::SetPause(true);
    // A listener pause freezes the source's clock as well as silencing it, so playback continues
    // from the same place afterwards.
    float before = music->Time();
    Frames(10);
    EXPECT_FLOAT_EQ(music->Time(), before);
    EXPECT_FLOAT_EQ(music->AudibleVolume(), 0.0f);
    AudioListener::SetPause(false);

    music->loop = false;
    // The clock stands near 0.167 s, so another 60 frames carry it past the end, where a source
    // that doesn't loop stops.
    Frames(60);
    EXPECT_FALSE(music->IsPlaying());
    music->SetClip(nullptr);
    music->Play();
    EXPECT_TRUE(mLog.Contains(LogLevel::Warning, "has no clip to play"));
}

TEST_F(Audio, PitchSetsThePlaybackRateAndStaysInRange) {
    StartEngine({MusicScene});
    AudioSource* music = Music();
    // Zero and negative pitches are raised to the minimum, so playback can neither stand still nor
    // run backwards. NaN falls back to the normal rate of 1.
    const std::pair<float, float> cases[] = {{2.0f, 2.0f},
                                             {0.5f, 0.5f},
                                             {0.0f, AudioSource::kMinPitch},
                                             {-3.0f, AudioSource::kMinPitch},
                                             {100.0f, AudioSource::kMaxPitch},
                                             {NAN, 1.0f}};
    for (auto [set, expect] : cases) {
        music->SetPitch(set);
        EXPECT_FLOAT_EQ(music->Pitch(), expect) << set;
    }
    music->SetPitch(2.0f);
    // Play starts over from zero, which makes the time below depend on these 15 frames only: 15 /
    // 60 * 2 = 0.5 s.
    music->Play();
    Frames(15);  // a quarter second at twice the rate
    EXPECT_NEAR(music->Time(), 0.5f, 1e-3);
}

TEST_F(Audio, EveryPlayCountsSoAFrontEndCanRestartItsVoice) {
    StartEngine({MusicScene});
    AudioSource* music = Music();
    const int woke = music->Plays();
    EXPECT_EQ(woke, 1) << "play on awake";
    Frames(5);
    music->Play();  // while already playing: starts over
    EXPECT_EQ(music->Plays(), woke + 1);
    EXPECT_FLOAT_EQ(music->Time(), 0.0f);
    music->Pause();
    EXPECT_TRUE(music->IsPaused());
    EXPECT_FALSE(music->IsPlaying());
    music->UnPause();
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(music->Plays(), woke + 1) << "a pause is not a new play";
}

TEST_F(Audio, TheListenerRidesOnTheMainCamera) {
    StartEngine({[](Scene& s) { s.CreateObject("NoCamera"); },
                 [](Scene& s) {
                     GameObject* camera = s.CreateObject("Main Camera");
                     camera->SetTag("MainCamera");
                     camera->AddComponent<Camera>();
                     camera->GetTransform()->SetPosition({1, 2, 3});
                     // From z = 3 the target lies at z = -2, so the camera faces negative z,
                     // opposite to the default pose.
                     camera->GetTransform()->LookAt({1, 2, 3 - 5});
                 }});
    // With no main camera the pose falls back to the origin, facing positive z.
    AudioListenerPose none = AudioListener::Pose();
    EXPECT_EQ(none.position, glm::vec3(0.0f));
    EXPECT_EQ(none.forward, glm::vec3(0, 0, 1));
    Eng().Scenes().LoadScene(1);
    Frames(1);
    AudioListenerPose pose = AudioListener::Pose();
    EXPECT_EQ(pose.position, glm::vec3(1, 2, 3));
    EXPECT_NEAR(pose.forward.z, -1.0f, 1e-5f);
    EXPECT_NEAR(pose.up.y, 1.0f, 1e-5f);
}
