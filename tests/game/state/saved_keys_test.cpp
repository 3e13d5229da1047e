/*
 * Pins down how the game's saved values are stored: the text of each key, its type, and what is
 * read when the key is absent. Values are written through SavedGame and read back through the raw
 * preference store, so a changed key text shows up even if getter and setter still agree with each
 * other. Reopening the store between writing and reading shows that values outlast the running
 * game. The remaining tests cover numbered vehicle keys, counters that stop at the integer limit,
 * a key whose presence matters, and erasing.
 */
#include "game/state/saved_keys.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/prefs/preference_store.h"
#include "tests/support/temp_prefs.h"

namespace game {
namespace {

using engine::Prefs;

// Pairs a key's expected text with its accessors, so that one loop can put all integer keys
// through the same checks.
struct IntKey {
    std::string_view key;
    int (*get)();
    void (*set)(int);
};

// A new integer key needs a row here; the entry count checked after reopening is derived from this
// table's size.
const IntKey kIntKeys[] = {
    {"CurrentLevelNumber", &SavedGame::CurrentLevelNumber, &SavedGame::SetCurrentLevelNumber},
    {"CurrentLevelPosition", &SavedGame::CurrentLevelPosition, &SavedGame::SetCurrentLevelPosition},
    {"CurrentLevelUnlocked", &SavedGame::CurrentLevelUnlocked, &SavedGame::SetCurrentLevelUnlocked},
    {"SelectCarNumber", &SavedGame::SelectCarNumber, &SavedGame::SetSelectCarNumber},
    {"CurrentVehicle", &SavedGame::CurrentVehicle, &SavedGame::SetCurrentVehicle},
    {"GameScore", &SavedGame::GameScore, &SavedGame::SetGameScore},
    {"NoAdsGameScore", &SavedGame::NoAdsGameScore, &SavedGame::SetNoAdsGameScore},
    {"QualitySettings", &SavedGame::QualitySettings, &SavedGame::SetQualitySettings},
    {"AudioActive", &SavedGame::AudioActive, &SavedGame::SetAudioActive},
    {"MusicActive", &SavedGame::MusicActive, &SavedGame::SetMusicActive},
    {"StartPosition", &SavedGame::StartPosition, &SavedGame::SetStartPosition},
    {"PreLoad", &SavedGame::PreLoad, &SavedGame::SetPreLoad},
    {"ShowRewiew", &SavedGame::ShowRewiew, &SavedGame::SetShowRewiew},
    {"LOADING_LEVEL_INDEX", &SavedGame::LoadingLevelIndex, &SavedGame::SetLoadingLevelIndex},
};

struct FloatKey {
    std::string_view key;
    float (*get)();
    void (*set)(float);
};

const FloatKey kFloatKeys[] = {
    {"Sensitivity", &SavedGame::Sensitivity, &SavedGame::SetSensitivity},
    {"BestTime", &SavedGame::BestTime, &SavedGame::SetBestTime},
};

class SavedGameTest : public ::testing::Test {
protected:
    // Belongs to the fixture, which GoogleTest creates anew for each test, so no test sees values
    // written by another.
    engine::TempPrefs mPrefs;
};

TEST_F(SavedGameTest, EveryKeyReadsItsAbsentValueAndIsStoredUnderItsExactTextAndType) {
    for (const IntKey& k : kIntKeys) {
        SCOPED_TRACE(std::string(k.key));
        // Must come before the first write, since it checks the value of an absent key. It would
        // also fail if an earlier row had written to the same key.
        EXPECT_EQ(k.get(), 0);
        k.set(7);
        EXPECT_EQ(Prefs().GetInt(k.key), 7);
        EXPECT_EQ(k.get(), 7);
    }
    for (const FloatKey& k : kFloatKeys) {
        SCOPED_TRACE(std::string(k.key));
        EXPECT_EQ(k.get(), 0.0f);
        // 1.5 is exact in binary, so the comparisons need no tolerance.
        k.set(1.5f);
        EXPECT_EQ(Prefs().GetFloat(k.key), 1.5f);
        // A key stored as a float reads as 0 through the integer getter; the store does not
        // convert 1.5 to 1.
        EXPECT_EQ(Prefs().GetInt(k.key), 0);
    }
    EXPECT_EQ(SavedGame::ControlMode(), "");
    SavedGame::SetControlMode(control_modes::Whell);
    EXPECT_EQ(Prefs().GetString("ControlMode"), "Whell");

    mPrefs.Reopen();
    // 14 integers, 2 floats and the control mode make 17 entries, so a lost key or a stray extra
    // one fails here.
    EXPECT_EQ(Prefs().Entries().size(), std::size(kIntKeys) + std::size(kFloatKeys) + 1);
    EXPECT_EQ(SavedGame::ShowRewiew(), 7);
    EXPECT_EQ(SavedGame::BestTime(), 1.5f);
    EXPECT_EQ(SavedGame::ControlMode(), "Whell");
}

// Existing saves are found by these texts, so their spelling has to stay as it is, "ShowRewiew"
// and "Whell" included.
TEST_F(SavedGameTest, KeyConstantsAndModeNamesAreTheStoredTexts) {
    EXPECT_EQ(keys::CurrentLevelNumber, "CurrentLevelNumber");
    EXPECT_EQ(keys::ShowRewiew, "ShowRewiew");
    EXPECT_EQ(keys::LOADING_LEVEL_INDEX, "LOADING_LEVEL_INDEX");
    EXPECT_EQ(keys::MainMenu, "MainMenu");
    const std::array<std::string_view, 4> names = {"Buttons", "Accel", "Whell", "Joystick"};
    EXPECT_EQ(control_modes::Names, names);
}

TEST_F(SavedGameTest, BoughtVehicleKeysCarryTheIndexWithoutLeadingZeros) {
    EXPECT_EQ(BoughtVehicleKey(0), "BoughtVehicle0");
    EXPECT_EQ(BoughtVehicleKey(24), "BoughtVehicle24");
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(SavedGame::BoughtVehicle(i), 0);
        SavedGame::SetBoughtVehicle(i, 1);
    }
    EXPECT_EQ(Prefs().GetInt("BoughtVehicle7"), 1);
    EXPECT_FALSE(Prefs().HasKey("BoughtVehicle07"));
    // Index 25 was never written, so it still reads as 0 after 0 to 24 have been set.
    EXPECT_EQ(SavedGame::BoughtVehicle(25), 0);
}

TEST_F(SavedGameTest, CountersAddAtOnceAndSaturateInsteadOfOverflowing) {
    EXPECT_EQ(SavedGame::AddGameScore(100), 100);
    EXPECT_EQ(SavedGame::AddGameScore(500), 600);
    EXPECT_EQ(SavedGame::AddNoAdsGameScore(1), 1);
    mPrefs.Reopen();
    EXPECT_EQ(SavedGame::GameScore(), 600);
    EXPECT_EQ(SavedGame::NoAdsGameScore(), 1);

    // Adding 100 would pass the limit by 50. The sum stops at the maximum, both in the returned
    // value and in the stored one.
    SavedGame::SetGameScore(std::numeric_limits<int>::max() - 50);
    EXPECT_EQ(SavedGame::AddGameScore(100), std::numeric_limits<int>::max());
    EXPECT_EQ(SavedGame::GameScore(), std::numeric_limits<int>::max());
}

TEST_F(SavedGameTest, MainMenuHandOverIsPresentUntilDeleted) {
    EXPECT_FALSE(SavedGame::HasMainMenu());
    // Written through the raw store, while SavedGame is used to test for the key, read it and
    // delete it.
    Prefs().SetInt(keys::MainMenu, 3);
    EXPECT_TRUE(SavedGame::HasMainMenu());
    EXPECT_EQ(SavedGame::MainMenu(), 3);
    SavedGame::DeleteMainMenu();
    EXPECT_FALSE(SavedGame::HasMainMenu());
}

TEST_F(SavedGameTest, EraseAllLeavesEveryKeyAbsentAfterARestart) {
    SavedGame::SetCurrentLevelNumber(3);
    SavedGame::SetBoughtVehicle(4, 1);
    SavedGame::SetControlMode(control_modes::Joystick);
    SavedGame::EraseAll();
    // Reopening shows that the erase reached the stored data and not just the values in memory.
    mPrefs.Reopen();
    EXPECT_TRUE(Prefs().Entries().empty());
    EXPECT_EQ(SavedGame::CurrentLevelNumber(), 0);
    EXPECT_EQ(SavedGame::ControlMode(), "");
}

}  // namespace
}  // namespace game
