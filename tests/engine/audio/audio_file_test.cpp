/*
 * Saves 16-bit samples as wave files, loads them again and expects identical data, and checks how
 * AudioClip works out its length. Files go to a temporary directory that Path creates on first use
 * and TearDown deletes.
 */
#include "engine/audio/audio_file.h"

#include <fstream>

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "tests/support/temp_prefs.h"

using namespace engine;

namespace {

class AudioFile : public ::testing::Test {
protected:
    std::filesystem::path Path(const char* name) {
        std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("offroad_audio_file_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        mDir = dir;
        return dir / name;
    }
    void TearDown() override {
        // mDir stays empty when a test never called Path, and then there is nothing to delete.
        if (!mDir.empty())
            std::filesystem::remove_all(mDir);
    }
    std::filesystem::path mDir;
};

}  // namespace

TEST_F(AudioFile, ASavedWaveDecodesToTheSameSamplesAndLength) {
    std::vector<int16_t> stereo;
    // 2205 interleaved stereo frames at 22050 Hz last 0.1 s. The two ramps differ, so swapped
    // channels would show, and both stay inside int16_t: left runs from -14000 to 14652, right
    // from 0 to -15428.
    for (int i = 0; i < 2205; ++i) {
        stereo.push_back(static_cast<int16_t>(i * 13 - 14000));
        stereo.push_back(static_cast<int16_t>(-i * 7));
    }
    const auto path = Path("round.wav");
    std::string error;
    ASSERT_TRUE(SaveWaveFile(path, 2, 22050, stereo, error)) << error;
    auto clip = LoadAudioFile(path, "round", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Name(), "round");
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Frequency(), 22050);
    EXPECT_EQ(clip->Samples(), stereo);
    EXPECT_FLOAT_EQ(clip->Length(), 0.1f);
}

TEST_F(AudioFile, AFileThatIsNotSoundIsRefusedWithItsName) {
    const auto garbage = Path("garbage.wav");
    std::ofstream(garbage) << "RIFF but not really a wave file";
    const std::filesystem::path cases[] = {garbage, Path("absent.wav")};
    for (const auto& path : cases) {
        std::string error;
        EXPECT_EQ(LoadAudioFile(path, "x", error), nullptr);
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    }
}

TEST(AudioClipData, LengthFollowsTheSamplesAndBadFormatsHoldNone) {
    AudioClip mono("mono", 1, 1000, std::vector<int16_t>(250, 1));
    EXPECT_FLOAT_EQ(mono.Length(), 0.25f);
    // 501 samples on two channels make 250 whole frames, and 250 / 1000 Hz is 0.25 s.
    AudioClip partial("partial", 2, 1000, std::vector<int16_t>(501, 1));
    EXPECT_EQ(partial.Samples().size(), 500u) << "a trailing half frame is dropped";
    EXPECT_FLOAT_EQ(partial.Length(), 0.25f);
    AudioClip noChannels("bad", 0, 1000, std::vector<int16_t>(10, 1));
    AudioClip noRate("bad", 1, 0, std::vector<int16_t>(10, 1));
    for (const AudioClip* clip : {&noChannels, &noRate}) {
        EXPECT_FALSE(clip->HasSamples());
        EXPECT_FLOAT_EQ(clip->Length(), 0.0f);
    }
}
