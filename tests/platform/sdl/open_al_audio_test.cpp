/*
 * Plays a generated tone through the engine into an OpenAL loopback device and measures what was
 * recorded: peak, frequency, balance between the ears. The fixture starts an engine with a tone
 * scene and an empty one; a test then changes the source, the listener or the scene, lets the
 * recorder run the engine for a stretch and measures its end, once the change has settled. The
 * listener's volume and pause are static and outlive a test, so they are reset on both sides of
 * it. The device test stands outside the fixture because it needs a process in which OpenAL has
 * not started.
 */
#include "platform/sdl/open_al_audio.h"

#include <SDL.h>

#include <functional>
#include <numbers>

#include <stdlib.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/loopback_audio.h"

using namespace engine;
using testing_support::LoopbackRecorder;
using testing_support::Peak;

namespace {

// A whole number of cycles fits into the one-second clip, so the loop joins without a jump in the
// wave.
constexpr float kToneHz = 441.0f;

/// One second of a sine at kToneHz, mono, at the loopback's rate.
std::shared_ptr<AudioClip> Tone() {
    // The amplitude of 12000 is about 0.37 of the 16-bit full scale, which leaves headroom against
    // clipping.
    std::vector<int16_t> samples(LoopbackRecorder::kRate);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(
            12000.0 * std::sin(2.0 * std::numbers::pi * kToneHz * double(i) / LoopbackRecorder::kRate));
    return std::make_shared<AudioClip>("tone", 1, LoopbackRecorder::kRate, std::move(samples));
}

/// A looping tone on the object "Tone", playing from the start; an empty second scene.
void ToneScene(Scene& s) {
    auto* source = s.CreateObject("Tone")->AddComponent<AudioSource>();
    // The clip lasts one second but the longest test runs about four, so without the loop it would
    // fall silent by itself.
    source->loop = true;
    source->SetClip(Tone());
}

class LoopbackAudio : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        AudioListener::Reset();
        // GoogleTest calls TearDown after a skip too, so the teardown also runs when no engine was
        // started here.
        if (!mRecorder.Available())
            GTEST_SKIP() << "OpenAL has no loopback device";
        StartEngine({ToneScene, [](Scene& s) { s.CreateObject("Empty"); }});
    }
    void TearDown() override {
        EngineFixture::TearDown();
        AudioListener::Reset();
    }

public:
    // Public because the case lambdas reach these members through a LoopbackAudio reference, and a
    // test class derived from it may not use protected members that way.
    AudioSource* Source() { return Active()->FindObject("Tone")->GetComponent<AudioSource>(); }
    /// Runs a while, then the peak of the last tenth of a second.
    float PeakAfter(double seconds) {
        // Give it more than 0.1 s, or the measured window reaches back before the change under
        // test. With 0.2 the first half is left out and only the second counts.
        mRecorder.Run(Eng(), seconds);
        return Peak(mRecorder.Left(mRecorder.Now() - 0.1, mRecorder.Now()));
    }

    LoopbackRecorder mRecorder;
};

}  // namespace

TEST_F(LoopbackAudio, ASourceIsHeardOnlyWhilePlayingUnmutedAndNothingHoldsIt) {
    struct Case {
        const char* name;
        std::function<void(LoopbackAudio&)> silence;
        std::function<void(LoopbackAudio&)> undo;
    };
    // The cases share one engine and run in sequence, so an undo must restore full sound or the
    // cases after it start from a wrong state.
    const Case cases[] = {
        {"mute", [](LoopbackAudio& t) { t.Source()->SetMute(true); },
         [](LoopbackAudio& t) { t.Source()->SetMute(false); }},
        {"volume 0", [](LoopbackAudio& t) { t.Source()->SetVolume(0.0f); },
         [](LoopbackAudio& t) { t.Source()->SetVolume(1.0f); }},
        {"listener volume 0", [](LoopbackAudio&) { AudioListener::SetVolume(0.0f); },
         [](LoopbackAudio&) { AudioListener::SetVolume(1.0f); }},
        {"listener paused", [](LoopbackAudio&) { AudioListener::SetPause(true); },
         [](LoopbackAudio&) { AudioListener::SetPause(false); }},
        {"source paused", [](LoopbackAudio& t) { t.Source()->Pause(); },
         [](LoopbackAudio& t) { t.Source()->UnPause(); }},
        {"front end suspended", [](LoopbackAudio& t) { t.mRecorder.Audio().SetSuspended(true); },
         [](LoopbackAudio& t) { t.mRecorder.Audio().SetSuspended(false); }},
        {"object inactive", [](LoopbackAudio& t) { t.Source()->GetGameObject()->SetActive(false); },
         [](LoopbackAudio& t) { t.Source()->GetGameObject()->SetActive(true); }},
        {"source disabled", [](LoopbackAudio& t) { t.Source()->SetEnabled(false); },
         [](LoopbackAudio& t) { t.Source()->SetEnabled(true); }},
        {"stopped", [](LoopbackAudio& t) { t.Source()->Stop(); },
         [](LoopbackAudio& t) { t.Source()->Play(); }},
    };
    const float full = PeakAfter(0.3);
    ASSERT_GT(full, 0.1f) << "a playing source is heard";
    for (const Case& c : cases) {
        c.silence(*this);
        // Exactly zero, without a tolerance: a held source must add nothing to the mix, not merely
        // be faint.
        EXPECT_EQ(PeakAfter(0.2), 0.0f) << c.name;
        c.undo(*this);
        EXPECT_NEAR(PeakAfter(0.2), full, 0.05f) << c.name << ": heard again once undone";
    }
    AudioListener::SetVolume(0.5f);
    EXPECT_NEAR(PeakAfter(0.2), full * 0.5f, 0.03f) << "the listener's volume is the master gain";
}

TEST_F(LoopbackAudio, PitchScalesTheFrequency) {
    mRecorder.Run(Eng(), 0.3);
    // The runs cover 0 to 0.3 s and 0.3 to 0.6 s, and the first 0.1 s of both is skipped. A sine
    // crosses zero twice a cycle, so 441 Hz gives 882 a second; one crossing more or less in the
    // 0.2 s window shifts that by 5, within the tolerance of 10.
    const double normal =
        testing_support::ZeroCrossingsPerSecond(mRecorder.Left(0.1, 0.3), LoopbackRecorder::kRate);
    EXPECT_NEAR(normal, 2.0 * kToneHz, 10.0);
    Source()->SetPitch(2.0f);
    mRecorder.Run(Eng(), 0.3);
    const double doubled =
        testing_support::ZeroCrossingsPerSecond(mRecorder.Left(0.4, 0.6), LoopbackRecorder::kRate);
    EXPECT_NEAR(doubled / normal, 2.0, 0.05);
}

TEST_F(LoopbackAudio, ASpatialSourceIsHeardFromItsSideAndFadesWithDistance) {
    AudioSource* source = Source();
    source->spatial = true;
    source->minDistance = 1.0f;
    // No camera: the listener stands at the origin looking along +z, so +x is to its right.
    const std::pair<float, float> cases[] = {{3.0f, 0.0f}, {-3.0f, 0.0f}, {0.0f, 3.0f}, {0.0f, 30.0f}};
    // Left level first, right level second, in the order of the cases: right, left, near ahead,
    // far ahead.
    std::vector<std::pair<double, double>> levels;
    for (auto [x, z] : cases) {
        source->GetTransform()->SetPosition({x, 0.0f, z});
        mRecorder.Run(Eng(), 0.2);
        // The source moved just before this run, so only its last 0.1 s is measured.
        const double now = mRecorder.Now();
        levels.emplace_back(testing_support::Rms(mRecorder.Left(now - 0.1, now)),
                            testing_support::Rms(mRecorder.Right(now - 0.1, now)));
    }
    EXPECT_GT(levels[0].second, 2.0 * levels[0].first) << "on the right: louder on the right";
    EXPECT_GT(levels[1].first, 2.0 * levels[1].second) << "on the left: louder on the left";
    EXPECT_NEAR(levels[2].first, levels[2].second, 0.1 * levels[2].first) << "ahead: centred";
    EXPECT_LT(levels[3].first, 0.3 * levels[2].first) << "ten times as far: much quieter";

    // The listener rides on the main camera: turned to face -z, the source at +x is on its left.
    GameObject* camera = Active()->CreateObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    camera->GetTransform()->LookAt({0.0f, 0.0f, -1.0f});
    source->GetTransform()->SetPosition({3.0f, 0.0f, 0.0f});
    mRecorder.Run(Eng(), 0.2);
    const double now = mRecorder.Now();
    EXPECT_GT(testing_support::Rms(mRecorder.Left(now - 0.1, now)),
              2.0 * testing_support::Rms(mRecorder.Right(now - 0.1, now)));
}

TEST_F(LoopbackAudio, AReplacedSceneFallsSilentAndLetsGoOfItsVoices) {
    EXPECT_GT(PeakAfter(0.2), 0.1f);
    // One voice while the tone is heard gives the zeros after the scene change their meaning.
    EXPECT_EQ(mRecorder.Audio().VoiceCount(), 1);
    // Index 1 is the second scene given to StartEngine, the one without a source.
    Eng().Scenes().LoadScene(1);
    EXPECT_EQ(PeakAfter(0.2), 0.0f);
    EXPECT_EQ(mRecorder.Audio().VoiceCount(), 0);
}

// Run on its own (as CTest runs every test), OpenAL starts here with no usable output driver.
TEST(OpenAlDevice, WithoutAnOutputDeviceTheLogSaysSoOnceAndTheGameGoesOn) {
    // OpenAL Soft takes its list of allowed backends from this variable when it starts, so it must
    // be set before OpenDevice. A name that matches no backend leaves none to open; had OpenAL
    // started earlier, the setting would come too late, hence the skip.
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    LogCapture log;
    std::unique_ptr<platform::sdl::OpenAlAudio> audio = platform::sdl::OpenAlAudio::OpenDevice();
    if (audio)
        GTEST_SKIP() << "OpenAL was started earlier in this process, on a real device";
    EXPECT_EQ(log.Count("no audio output device: the game runs without sound"), 1);
    // The count above finds the expected line; the total also catches an extra warning or error
    // beside it.
    EXPECT_EQ(log.Entries().size(), 1u) << "one info line and nothing else";
}
