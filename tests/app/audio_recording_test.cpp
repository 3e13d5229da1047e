/*
 * Runs the game as a separate process once per saved-settings case and checks the sound it records
 * to a WAV file. Each case writes its switches into a fresh folder, hands that folder to the run,
 * then loads the recording and measures peaks in two time windows. The save must be written before
 * the run starts, since the folder is all the two processes share.
 */
#include <functional>

#include <gtest/gtest.h>

#include "engine/audio/audio_file.h"
#include "engine/prefs/preference_store.h"
#include "game/state/saved_keys.h"
#include "tests/support/game_command.h"
#include "tests/support/loopback_audio.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_prefs.h"

namespace {

/// Peak of one channel of interleaved stereo between two times, seconds.
float PeakBetween(const engine::AudioClip& clip, double from, double to) {
    const auto& s = clip.Samples();
    // Times become frame indices clamped to the clip's frame count, so a window past the end is
    // empty and gives 0.
    const size_t a = std::min(s.size() / 2, static_cast<size_t>(from * clip.Frequency()));
    const size_t b = std::min(s.size() / 2, static_cast<size_t>(to * clip.Frequency()));
    int peak = 0;
    // Reads the first channel only; widening to int first lets -32768 become 32768, a peak of
    // exactly 1.0.
    for (size_t i = a; i < b; ++i)
        peak = std::max(peak, std::abs(int(s[2 * i])));
    return float(peak) / 32768.0f;
}

}  // namespace

// Six seconds of a headless run, heard: the silent boot screen, then the menu music, which the
// saved sound and music switches silence.
TEST(OffroadBinary, RecordsTheRunsSoundWhichTheSavedSwitchesSilence) {
    if (!platform::sdl::OpenAlAudio::OpenLoopback())
        GTEST_SKIP() << "OpenAL has no loopback device";
    struct Case {
        const char* name;
        std::function<void()> save;
        bool musicHeard;
    };
    // Saving 1 is what silences here; the fresh save writes nothing and expects music.
    const Case cases[] = {
        {"a fresh save", [] {}, true},
        {"music off", [] { game::SavedGame::SetMusicActive(1); }, false},
        {"sound off", [] { game::SavedGame::SetAudioActive(1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per case keeps one case's switches out of the next.
        engine::TempFolder folder;
        ASSERT_TRUE(engine::SetPrefsFile(engine::PrefsFileIn(folder.Path())));
        c.save();
        engine::SetPrefsFile({});
        const auto wav = folder.Path() / "run.wav";
        std::string output;
        ASSERT_EQ(testing_support::RunCommand(
                      testing_support::GameCommand() + " --headless --frames 360 --data-dir '" +
                          folder.Path().string() + "' --record-audio '" + wav.string() + "'",
                      output),
                  0)
            << output;
        EXPECT_NE(output.find("recorded 6 s of sound"), std::string::npos) << output;
        std::string error;
        auto clip = engine::LoadAudioFile(wav, "run", error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->Channels(), 2);
        // 360 frames over 6 seconds means 60 frames per second of sound.
        EXPECT_NEAR(clip->Length(), 6.0f, 1e-3f);
        EXPECT_EQ(PeakBetween(*clip, 0.0, 2.5), 0.0f) << "the boot screen is silent";
        // The gap from 2.5 to 4 seconds is unchecked, so the music may start anywhere in it.
        const float music = PeakBetween(*clip, 4.0, 6.0);
        if (c.musicHeard) {
            EXPECT_GT(music, 0.05f);
            EXPECT_LT(music, 1.0f);
        } else {
            EXPECT_EQ(music, 0.0f);
        }
    }
}
