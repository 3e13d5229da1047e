/*
 * Turns the typed accessors of the saved game into reads and writes of the process-wide preference
 * store through a few small helpers. Increments go through AddInt, which reads, adds with
 * saturation and writes back. The accessors and the list of known keys handed to the store take
 * their texts from the same constants, so both name the same entries. Values pass through
 * unchecked; judging ranges is left to callers such as CheckSavedLevel.
 */
#include "game/state/saved_keys.h"

#include <algorithm>
#include <limits>

#include "engine/prefs/preference_store.h"

namespace game {
namespace {

int Int(std::string_view key) {
    return engine::Prefs().GetInt(key);
}
void SetInt(std::string_view key, int value) {
    engine::Prefs().SetInt(key, value);
}
float Float(std::string_view key) {
    return engine::Prefs().GetFloat(key);
}
void SetFloat(std::string_view key, float value) {
    engine::Prefs().SetFloat(key, value);
}

// Returns the clamped value it wrote, not the plain sum: 2147483600 plus 100 stores and returns
// 2147483647.
int AddInt(std::string_view key, int delta) {
    int value = AddClamped(Int(key), delta);
    SetInt(key, value);
    return value;
}

}  // namespace

int AddClamped(int a, int b) {
    // Widening one operand first makes the addition run in 64 bits; an int addition could
    // overflow, which is undefined behaviour.
    std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
}

// The key list is kept by hand: a key added to the header must be added here too, or the store is
// not told of it. BoughtVehicle is left out because it is only a prefix.
engine::PreferenceStoreSettings SavedGameStoreSettings() {
    engine::PreferenceStoreSettings settings;
    settings.lockFolder = true;
    for (std::string_view key :
         {keys::CurrentLevelNumber, keys::CurrentLevelPosition, keys::CurrentLevelUnlocked,
          keys::SelectCarNumber, keys::CurrentVehicle, keys::GameScore, keys::NoAdsGameScore,
          keys::ControlMode, keys::QualitySettings, keys::Sensitivity, keys::AudioActive, keys::MusicActive,
          keys::BestTime, keys::StartPosition, keys::PreLoad, keys::ShowRewiew, keys::LOADING_LEVEL_INDEX,
          keys::MainMenu}) {
        settings.knownKeys.emplace_back(key);
    }
    // Adds BoughtVehicle0 to BoughtVehicle24. Raise kSavedVehicleCount when a vehicle with a
    // higher index comes in.
    for (int index = 0; index < kSavedVehicleCount; ++index) {
        settings.knownKeys.push_back(BoughtVehicleKey(index));
    }
    return settings;
}

std::string BoughtVehicleKey(int index) {
    return std::string(keys::BoughtVehicle) + std::to_string(index);
}

int SavedGame::CurrentLevelNumber() {
    return Int(keys::CurrentLevelNumber);
}
// Number, position and unlocked index describe one level and must agree: scene 3, position 4
// belongs to index (3 - 2) * 10 + 4 - 1 = 13. Write the three inside one SavedGameBatch.
void SavedGame::SetCurrentLevelNumber(int value) {
    SetInt(keys::CurrentLevelNumber, value);
}
int SavedGame::CurrentLevelPosition() {
    return Int(keys::CurrentLevelPosition);
}
void SavedGame::SetCurrentLevelPosition(int value) {
    SetInt(keys::CurrentLevelPosition, value);
}
int SavedGame::CurrentLevelUnlocked() {
    return Int(keys::CurrentLevelUnlocked);
}
void SavedGame::SetCurrentLevelUnlocked(int value) {
    SetInt(keys::CurrentLevelUnlocked, value);
}
int SavedGame::SelectCarNumber() {
    return Int(keys::SelectCarNumber);
}
void SavedGame::SetSelectCarNumber(int value) {
    SetInt(keys::SelectCarNumber, value);
}
int SavedGame::CurrentVehicle() {
    return Int(keys::CurrentVehicle);
}
// Leaves SelectCarNumber alone, so the two indices can differ.
void SavedGame::SetCurrentVehicle(int value) {
    SetInt(keys::CurrentVehicle, value);
}
int SavedGame::BoughtVehicle(int index) {
    return Int(BoughtVehicleKey(index));
}
void SavedGame::SetBoughtVehicle(int index, int value) {
    SetInt(BoughtVehicleKey(index), value);
}

int SavedGame::GameScore() {
    return Int(keys::GameScore);
}
void SavedGame::SetGameScore(int value) {
    SetInt(keys::GameScore, value);
}
// A negative delta takes coins away. Only the int range bounds the result: -80 on a balance of 50
// stores -30, so the caller compares price and balance first.
int SavedGame::AddGameScore(int delta) {
    return AddInt(keys::GameScore, delta);
}
int SavedGame::NoAdsGameScore() {
    return Int(keys::NoAdsGameScore);
}
void SavedGame::SetNoAdsGameScore(int value) {
    SetInt(keys::NoAdsGameScore, value);
}
int SavedGame::AddNoAdsGameScore(int delta) {
    return AddInt(keys::NoAdsGameScore, delta);
}

std::string SavedGame::ControlMode() {
    return engine::Prefs().GetString(keys::ControlMode);
}
// Stores the text as given, without comparing it with control_modes::Names.
void SavedGame::SetControlMode(std::string_view mode) {
    engine::Prefs().SetString(keys::ControlMode, mode);
}
int SavedGame::QualitySettings() {
    return Int(keys::QualitySettings);
}
void SavedGame::SetQualitySettings(int value) {
    SetInt(keys::QualitySettings, value);
}
float SavedGame::Sensitivity() {
    return Float(keys::Sensitivity);
}
void SavedGame::SetSensitivity(float value) {
    SetFloat(keys::Sensitivity, value);
}
int SavedGame::AudioActive() {
    return Int(keys::AudioActive);
}
void SavedGame::SetAudioActive(int value) {
    SetInt(keys::AudioActive, value);
}
int SavedGame::MusicActive() {
    return Int(keys::MusicActive);
}
void SavedGame::SetMusicActive(int value) {
    SetInt(keys::MusicActive, value);
}
// Gives 0.0f for an absent key as well as for a stored zero, which a comparison with a new time
// has to allow for.
float SavedGame::BestTime() {
    return Float(keys::BestTime);
}
void SavedGame::SetBestTime(float value) {
    SetFloat(keys::BestTime, value);
}

int SavedGame::StartPosition() {
    return Int(keys::StartPosition);
}
void SavedGame::SetStartPosition(int value) {
    SetInt(keys::StartPosition, value);
}
int SavedGame::PreLoad() {
    return Int(keys::PreLoad);
}
void SavedGame::SetPreLoad(int value) {
    SetInt(keys::PreLoad, value);
}
int SavedGame::ShowRewiew() {
    return Int(keys::ShowRewiew);
}
void SavedGame::SetShowRewiew(int value) {
    SetInt(keys::ShowRewiew, value);
}
int SavedGame::LoadingLevelIndex() {
    return Int(keys::LOADING_LEVEL_INDEX);
}
void SavedGame::SetLoadingLevelIndex(int value) {
    SetInt(keys::LOADING_LEVEL_INDEX, value);
}

// Asks for presence because MainMenu() returns 0 both for an absent key and for a stored 0.
bool SavedGame::HasMainMenu() {
    return engine::Prefs().HasKey(keys::MainMenu);
}
int SavedGame::MainMenu() {
    return Int(keys::MainMenu);
}
// Removes the key instead of writing 0, since a stored 0 would still count as present in
// HasMainMenu.
void SavedGame::DeleteMainMenu() {
    engine::Prefs().DeleteKey(keys::MainMenu);
}

// Clears settings such as sound and controls along with the progress.
void SavedGame::EraseAll() {
    engine::Prefs().DeleteAll();
}

}  // namespace game
