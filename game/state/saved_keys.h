#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/prefs/preference_store.h"

namespace game {

/// The key texts of the saved game, exactly as stored. Case-sensitive.
namespace keys {
inline constexpr std::string_view CurrentLevelNumber = "CurrentLevelNumber";
inline constexpr std::string_view CurrentLevelPosition = "CurrentLevelPosition";
inline constexpr std::string_view CurrentLevelUnlocked = "CurrentLevelUnlocked";
inline constexpr std::string_view SelectCarNumber = "SelectCarNumber";
inline constexpr std::string_view CurrentVehicle = "CurrentVehicle";
/// Followed by the decimal vehicle index without leading zeros; see BoughtVehicleKey.
inline constexpr std::string_view BoughtVehicle = "BoughtVehicle";
inline constexpr std::string_view GameScore = "GameScore";
inline constexpr std::string_view NoAdsGameScore = "NoAdsGameScore";
inline constexpr std::string_view ControlMode = "ControlMode";
inline constexpr std::string_view QualitySettings = "QualitySettings";
inline constexpr std::string_view Sensitivity = "Sensitivity";
inline constexpr std::string_view AudioActive = "AudioActive";
inline constexpr std::string_view MusicActive = "MusicActive";
inline constexpr std::string_view BestTime = "BestTime";
inline constexpr std::string_view StartPosition = "StartPosition";
inline constexpr std::string_view PreLoad = "PreLoad";
inline constexpr std::string_view ShowRewiew = "ShowRewiew";
inline constexpr std::string_view LOADING_LEVEL_INDEX = "LOADING_LEVEL_INDEX";
inline constexpr std::string_view MainMenu = "MainMenu";
}  // namespace keys

/// The texts stored under "ControlMode"; the empty text counts as Buttons. The order of Names is
/// the vehicle package's controller mode number (0 buttons, 1 tilt, 2 wheel, 3 joystick).
namespace control_modes {
inline constexpr std::string_view Buttons = "Buttons";
inline constexpr std::string_view Accel = "Accel";
inline constexpr std::string_view Whell = "Whell";
inline constexpr std::string_view Joystick = "Joystick";
inline constexpr std::array<std::string_view, 4> Names = {Buttons, Accel, Whell, Joystick};
}  // namespace control_modes

/// a + b clamped to the int range. Stored values may be anything a damaged or old save holds, so
/// every sum on one saturates instead of overflowing.
int AddClamped(int a, int b);

/// Writes to the saved game made while it lives reach the file as one commit: after a kill or a
/// power cut the file holds all of them or none. Every change spread over several keys (the
/// chosen level, the finish's progress with its coins) is written inside one.
class SavedGameBatch {
public:
    SavedGameBatch() : mBatch(engine::Prefs()) {}

private:
    engine::PreferenceStore::Batch mBatch;
};

/// "BoughtVehicle" followed by the index, e.g. "BoughtVehicle7".
std::string BoughtVehicleKey(int index);

/// Vehicles whose "BoughtVehicle" keys the saved game may hold.
inline constexpr int kSavedVehicleCount = 25;

/// How the game opens its saved game: every key above is known to the store (a damaged file is
/// searched for each of them) and the data folder is locked for the session, so a second game on
/// it plays from memory.
engine::PreferenceStoreSettings SavedGameStoreSettings();

/// Typed access to the saved game in the process-wide preference store (engine::Prefs()). Every
/// call reads or writes the store at once; nothing is cached. An absent key reads 0, 0.0f or "".
class SavedGame {
public:
    /// Build index of the chosen level's scene (0 boot, 1 menu, 2 and up levels).
    static int CurrentLevelNumber();
    static void SetCurrentLevelNumber(int value);
    /// Start position within that scene, 1 to 10.
    static int CurrentLevelPosition();
    static void SetCurrentLevelPosition(int value);
    /// Index of the chosen level in the level list, 0 to 100.
    static int CurrentLevelUnlocked();
    static void SetCurrentLevelUnlocked(int value);
    /// Index of the vehicle the race creates.
    static int SelectCarNumber();
    static void SetSelectCarNumber(int value);
    /// Index of the vehicle shown in the garage.
    static int CurrentVehicle();
    static void SetCurrentVehicle(int value);
    /// 1 when the vehicle with that index is owned.
    static int BoughtVehicle(int index);
    static void SetBoughtVehicle(int index, int value);

    /// Coin balance.
    static int GameScore();
    static void SetGameScore(int value);
    /// Reads the balance, adds delta and writes it back in one step; saturates instead of
    /// overflowing. Returns the new balance.
    static int AddGameScore(int delta);
    /// Ad-token counter.
    static int NoAdsGameScore();
    static void SetNoAdsGameScore(int value);
    /// Read-add-write of the ad-token counter, like AddGameScore.
    static int AddNoAdsGameScore(int delta);

    /// One of control_modes::Names, or any other text that was stored.
    static std::string ControlMode();
    static void SetControlMode(std::string_view mode);
    /// Quality setting q: q >= 1 selects quality level q - 1; 0 means never set.
    static int QualitySettings();
    static void SetQualitySettings(int value);
    static float Sensitivity();
    static void SetSensitivity(float value);
    /// 1 means the sound is OFF (the name says the opposite).
    static int AudioActive();
    static void SetAudioActive(int value);
    /// 1 means the music is MUTED (the name says the opposite).
    static int MusicActive();
    static void SetMusicActive(int value);
    static float BestTime();
    static void SetBestTime(float value);

    static int StartPosition();
    static void SetStartPosition(int value);
    static int PreLoad();
    static void SetPreLoad(int value);
    static int ShowRewiew();
    static void SetShowRewiew(int value);
    /// The "LOADING_LEVEL_INDEX" key.
    static int LoadingLevelIndex();
    static void SetLoadingLevelIndex(int value);

    /// The loading-scene hand-over entry: its presence matters, its value is ignored.
    static bool HasMainMenu();
    static int MainMenu();
    static void DeleteMainMenu();

    /// Deletes every key of the store.
    static void EraseAll();
};

}  // namespace game
