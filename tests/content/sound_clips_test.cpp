/*
 * Requests each listed sound by name, checks its samples, channels and length, and checks that a
 * second request returns the same clip. An unknown name must still give a clip, one without
 * samples, and log an error.
 */
#include "content/sound_clips.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"

TEST(SoundClips, EverySoundOfTheBuildDecodesOnceAndIsShared) {
    engine::LogCapture log;
    using namespace content::sounds;
    for (std::string_view name : {kEngine, kCountdownTick, kCountdownStart, kCoin, kAdToken, kCheckpoint,
                                  kFinish, kClick, kMenuMusic, kRaceMusic}) {
        auto clip = content::SoundClip(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_TRUE(clip->HasSamples()) << name;
        EXPECT_EQ(clip->Name(), name);
        EXPECT_EQ(clip->Channels(), 1) << name << ": spatial sounds must be mono";
        EXPECT_GT(clip->Length(), 0.02f) << name;
        EXPECT_LT(clip->Length(), 30.0f) << name;
        EXPECT_EQ(content::SoundClip(name), clip) << "decoded once";
    }
    EXPECT_GT(content::SoundClip(kRaceMusic)->Length(), 5.0f) << "a loop, not a jingle";
    // Checked before the unknown name is requested, since that request logs an error into the same
    // capture.
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "sound"));

    auto missing = content::SoundClip("no_such_sound");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->HasSamples());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no_such_sound.wav"));
}
