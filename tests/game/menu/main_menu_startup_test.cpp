/*
 * Checks how the main menu rebuilds its state from the preference store when it starts, and how it
 * repairs or tolerates stored values that make no sense. Most tests write saved values first,
 * start the menu with Open() or Restart(), and then compare the widgets, the engine settings, the
 * log and the store itself. The later tests work on a started menu: panel switching, the
 * registered instance, quitting and missing widgets. Preferences, quality level, controller mode,
 * audio and time scale are reached through global calls, so values must be set before the start
 * that is meant to read them.
 */
#include <climits>
#include <set>
#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "engine/render/quality_settings.h"
#include "game/menu/main_menu.h"
#include "game/state/saved_keys.h"
#include "game/state/saved_level.h"
#include "tests/game/menu/menu_fixture.h"

using game::MainMenu;
using game::SavedGame;

namespace {

// Adds helpers that read the whole key set of the store and the colour of a level button.
class MenuStartup : public testing_support::MenuFixture {
protected:
    std::set<std::string> Keys() {
        std::set<std::string> keys;
        for (const engine::PrefEntry& e : engine::Prefs().Entries())
            keys.insert(e.key);
        return keys;
    }
    // The nine named keys plus BoughtVehicle0 to BoughtVehicle24, 34 in all. The spelling has to
    // match the stored keys exactly, "ShowRewiew" included.
    static std::set<std::string> FirstRunKeys() {
        std::set<std::string> keys = {"CurrentLevelNumber", "CurrentLevelPosition", "CurrentLevelUnlocked",
                                      "ShowRewiew",         "QualitySettings",      "ControlMode",
                                      "GameScore",          "SelectCarNumber",      "CurrentVehicle"};
        for (int n = 0; n < 25; ++n)
            keys.insert("BoughtVehicle" + std::to_string(n));
        return keys;
    }
    // k counts from 0 while the widgets count from 1: LevelColor(14) reads "Level15".
    glm::vec4 LevelColor(int k) { return Widget<engine::Image>("Level" + std::to_string(k + 1))->Color(); }
};

}  // namespace

TEST_F(MenuStartup, FreshStoreRestoresFirstRunValuesAndWritesEveryStartUpKey) {
    Open();
    MainMenu* menu = Menu();
    ASSERT_NE(menu, nullptr);
    // Compares whole sets, so an extra key written at start-up fails just as a missing one does.
    EXPECT_EQ(Keys(), FirstRunKeys());
    EXPECT_EQ(SavedGame::QualitySettings(), 1);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
    EXPECT_TRUE(engine::QualitySettings::LastAppliedExpensiveChanges());
    EXPECT_EQ(SavedGame::ControlMode(), "Buttons");
    EXPECT_EQ(platform::ControllerMode(), 0);
    EXPECT_TRUE(menu->menuGUI.ButtonMode->IsOn());
    EXPECT_EQ(SavedGame::GameScore(), 0);
    EXPECT_EQ(SavedGame::BoughtVehicle(24), 1);
    EXPECT_TRUE(mLog.Contains(engine::LogLevel::Info, "Ahanda buradasın Start , 0,0,0"));
    // Red marks the level at the saved unlocked index, 0 on a first run; the other 99 buttons are
    // grey.
    EXPECT_EQ(LevelColor(0), glm::vec4(1, 0, 0, 1));
    for (int k = 1; k < 100; ++k)
        ASSERT_EQ(LevelColor(k), glm::vec4(0.3f, 0.3f, 0.3f, 1)) << k;

    EXPECT_TRUE(menu->menuGUI.audio->IsOn());
    EXPECT_TRUE(menu->menuGUI.music->IsOn());
    EXPECT_FLOAT_EQ(engine::AudioListener::Volume(), 1.0f);
    EXPECT_FALSE(menu->menuMusic->Mute());
    EXPECT_EQ(menu->menuGUI.GameScore->GetText(), "0");
    EXPECT_TRUE(menu->vehicleSetting[0].vehicle->ActiveSelf());
    EXPECT_FALSE(menu->vehicleSetting[1].vehicle->ActiveSelf());
    EXPECT_EQ(menu->activePanel, game::Panels::MainMenu);
    EXPECT_TRUE(menu->menuPanels.MainMenu->ActiveSelf());
    EXPECT_FALSE(menu->menuPanels.Settings->ActiveSelf());
    EXPECT_EQ(MainMenu::Instance(), menu);
    EXPECT_EQ(mLog.CountLevel(engine::LogLevel::Error), 0);
    EXPECT_EQ(mLog.CountLevel(engine::LogLevel::Warning), 0);

    // From the second start-up on, the stored 1 selects quality level 0.
    Restart();
    // A first run applies level 1 directly, but a restored value counts from one, so the same
    // stored 1 now gives level 0.
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 0);
    EXPECT_EQ(SavedGame::QualitySettings(), 1);
}

TEST_F(MenuStartup, StoredSettingsAreRestored) {
    // The stored sound flags work in reverse: 1 means off, which is why the toggles below are off,
    // the volume is 0 and the music is muted.
    SavedGame::SetAudioActive(1);
    SavedGame::SetMusicActive(1);
    SavedGame::SetGameScore(1234);
    SavedGame::SetCurrentVehicle(7);
    SavedGame::SetQualitySettings(4);
    SavedGame::SetCurrentLevelNumber(3);
    SavedGame::SetCurrentLevelPosition(5);
    // 14 is the index that belongs to scene 3, position 5, so start-up finds nothing to mend and
    // the log line shows all three values as stored.
    SavedGame::SetCurrentLevelUnlocked(14);
    Open();
    MainMenu* menu = Menu();
    EXPECT_FALSE(menu->menuGUI.audio->IsOn());
    EXPECT_FLOAT_EQ(engine::AudioListener::Volume(), 0.0f);
    EXPECT_FALSE(menu->menuGUI.music->IsOn());
    EXPECT_TRUE(menu->menuMusic->Mute());
    EXPECT_EQ(menu->gameScore, 1234);
    EXPECT_EQ(menu->menuGUI.GameScore->GetText(), "1234");
    EXPECT_EQ(menu->currentVehicleNumber, 7);
    EXPECT_TRUE(menu->vehicleSetting[7].vehicle->ActiveSelf());
    EXPECT_FALSE(menu->vehicleSetting[0].vehicle->ActiveSelf());
    EXPECT_EQ(menu->currentVehicle.name, menu->vehicleSetting[7].name);
    EXPECT_EQ(SavedGame::SelectCarNumber(), 7);
    // The stored quality is one higher than the level it selects: 4 gives level 3.
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 3);
    EXPECT_TRUE(mLog.Contains("Ahanda buradasın Start , 3,5,14"));
    EXPECT_EQ(LevelColor(14), glm::vec4(1, 0, 0, 1));
    // Only the current level is red; an earlier one such as index 0 is grey again.
    EXPECT_EQ(LevelColor(0), glm::vec4(0.3f, 0.3f, 0.3f, 1));
}

TEST_F(MenuStartup, AnImpossibleSavedLevelIsLoggedAndMendedBeforeTheMenuOffersIt) {
    // The expected index follows from scene and position, with ten positions to a scene: (scene -
    // 2) * 10 + position - 1. Scene 3, position 5 gives 10 + 4 = 14. A bad scene falls back to 2,
    // 1, 0, while a bad position becomes 1 and keeps the scene. Index 30 after scene 4, position
    // 10 is accepted although the formula gives 29, and 0, 0, 0 stands for no level chosen yet.
    struct Case {
        game::SavedLevel saved, shown;
        const char* why;  // nullptr: the saved level is possible and stays
    };
    // This build list holds the level scenes 2 to 4.
    const Case cases[] = {
        {{40, 3, 22}, {2, 1, 0}, "scene 40 is not a level scene of this build"},
        {{1, 1, 0}, {2, 1, 0}, "scene 1 is not a level scene"},
        {{INT_MIN, 1, 0}, {2, 1, 0}, "is not a level scene"},
        {{3, 0, 99}, {3, 1, 10}, "start position 0 is outside 1 to 10"},
        {{4, 11, 5}, {4, 1, 20}, "start position 11"},
        {{4, 2, INT_MAX}, {4, 2, 21}, "level index 2147483647 is outside 0 to 100"},
        // The scene and position name the level; an index that names another is mended to theirs.
        {{3, 5, 20}, {3, 5, 14}, "level index 20 is not the index 14 of scene 3 position 5"},
        {{3, 10, 20}, {3, 10, 19}, "level index 20 is not the index 19"},
        {{4, 10, 30}, {4, 10, 30}, nullptr},  // the build's last level finished: every level done
        {{3, 5, 14}, {3, 5, 14}, nullptr},
        {{0, 0, 0}, {0, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        const std::string saved = std::to_string(c.saved.scene) + "," + std::to_string(c.saved.position) +
                                  "," + std::to_string(c.saved.unlocked);
        SCOPED_TRACE(saved);
        SavedGame::SetCurrentLevelNumber(c.saved.scene);
        SavedGame::SetCurrentLevelPosition(c.saved.position);
        SavedGame::SetCurrentLevelUnlocked(c.saved.unlocked);
        // Empties the log so that the warning checks see this case alone.
        mLog.Clear();
        Restart();
        EXPECT_EQ(SavedGame::CurrentLevelNumber(), c.shown.scene);
        EXPECT_EQ(SavedGame::CurrentLevelPosition(), c.shown.position);
        EXPECT_EQ(SavedGame::CurrentLevelUnlocked(), c.shown.unlocked);
        if (c.why) {
            EXPECT_TRUE(mLog.Contains(engine::LogLevel::Warning, c.why));
            // The warning must quote the three values as they were saved, since the store holds
            // the mended ones by now.
            EXPECT_TRUE(mLog.Contains(engine::LogLevel::Warning, "MainMenu: the saved level " + saved));
        } else {
            EXPECT_EQ(mLog.CountLevel(engine::LogLevel::Warning), 0);
        }
    }
    // The mended level is the one the start loads.
    SavedGame::SetCurrentLevelNumber(9);
    // Scene 9 is outside 2 to 4, so this start-up mends it to scene 2.
    Restart();
    Click("Start");
    ASSERT_TRUE(mEngine->RunUntil([this] { return ActiveIndex() == 2; }, 600));
}

TEST_F(MenuStartup, AnyStoredQualityIsAppliedWithoutOverflow) {
    // Restoring subtracts one from the stored value, which would overflow for INT_MIN; INT_MAX
    // tests the upper end.
    for (int stored : {INT_MIN, -1, INT_MAX}) {
        SavedGame::SetQualitySettings(stored);
        Restart();
        const int last = static_cast<int>(engine::QualitySettings::Names().size()) - 1;
        // Out-of-range values are held to the nearest end: negative ones select level 0, INT_MAX
        // the last level in the list.
        EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), stored < 0 ? 0 : last) << stored;
        // Only the applied level is limited; the stored number stays as it was, unlike a bad saved
        // level or vehicle, which is rewritten.
        EXPECT_EQ(SavedGame::QualitySettings(), stored);
    }
}

TEST_F(MenuStartup, ASavedVehicleOutsideTheGarageFallsBackToTheFirst) {
    SavedGame::SetCurrentVehicle(99);
    Open();
    EXPECT_EQ(Menu()->currentVehicleNumber, 0);
    EXPECT_TRUE(Menu()->vehicleSetting[0].vehicle->ActiveSelf());
    // The fallback is also written back to the store, so the next start-up finds a valid vehicle.
    EXPECT_EQ(SavedGame::CurrentVehicle(), 0);
    EXPECT_TRUE(mLog.Contains(engine::LogLevel::Warning, "saved vehicle 99 is not in the garage"));
}

TEST_F(MenuStartup, StartUpUnpausesAndSetsTheTimeScale) {
    engine::AudioListener::SetPause(true);
    // Opens scene 0, which comes before the menu, so that the time scale can be changed before the
    // menu's own start-up runs.
    Open(0);
    engine::Time::SetTimeScale(0.25f);
    ASSERT_TRUE(UntilMenu(2000));  // the boot scene runs at a quarter of the speed
    EXPECT_FALSE(engine::AudioListener::Pause());
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST_F(MenuStartup, ControlModeIsRestoredFromItsStoredName) {
    // An empty stored text stands for a key that was not written. "Whell" is the spelling the menu
    // knows, which makes "Wheel" the unknown name in the last row.
    struct Case {
        const char* stored;
        int mode;
        const char* toggle;
        const char* rewritten;
    };
    const Case cases[] = {
        {"", 0, "ButtonModeToggle", "Buttons"},
        {"Buttons", 0, "ButtonModeToggle", "Buttons"},
        {"Accel", 1, "AccelModeToggle", "Accel"},
        {"Whell", 2, "WhellModeToggle", "Whell"},
        {"Joystick", 3, "JoystickModeToggle", "Joystick"},
        // Anything else leaves the mode, the toggles and the stored text alone.
        {"Wheel", 3, "ButtonModeToggle", "Wheel"},
    };
    for (const Case& c : cases) {
        engine::Prefs().DeleteAll();
        // Starts each case from mode 3, so the unknown name can be seen to leave it alone while an
        // empty store is seen to set it to 0.
        platform::SetControllerMode(3);
        if (*c.stored)
            SavedGame::SetControlMode(c.stored);
        Restart();
        EXPECT_EQ(platform::ControllerMode(), c.mode) << c.stored;
        EXPECT_EQ(SavedGame::ControlMode(), c.rewritten) << c.stored;
        // Exactly one of the four toggles may be on, so the other three are checked as well.
        for (const char* name :
             {"ButtonModeToggle", "AccelModeToggle", "WhellModeToggle", "JoystickModeToggle"})
            EXPECT_EQ(Widget<engine::Toggle>(name)->IsOn(), std::string(name) == c.toggle)
                << c.stored << " " << name;
    }
}

TEST_F(MenuStartup, CurrentPanelShowsOnePanelAndLeavesSettingsAlone) {
    Open();
    MainMenu* menu = Menu();
    const char* names[] = {"MainMenuPanel", "GaragePanel", "CustomSelectLevelPanel",
                           "LeagueSelectLevelPanel"};
    // Gives for each name the panel number that shows it. No entry holds 3, so CurrentPanel(3)
    // must leave all four of these panels hidden.
    const int shownBy[] = {0, 1, 2, 4};
    // Settings is switched on before the loop, so that each panel change can be seen to leave it
    // open.
    menu->SettingActive(true);
    for (int current : {1, 2, 3, 4, 0}) {
        menu->CurrentPanel(current);
        EXPECT_EQ(static_cast<int>(menu->activePanel), current);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(Active()->FindObject(names[p])->ActiveSelf(), shownBy[p] == current)
                << current << " " << names[p];
        EXPECT_TRUE(menu->menuPanels.Settings->ActiveSelf()) << current;
    }
    // Panel 0 shows the wheel colour that paging hid.
    menu->NextVehicle();
    EXPECT_FALSE(menu->menuGUI.wheelColor->GetGameObject()->ActiveSelf());
    // Besides bringing the wheel colour back, this leaves the main panel open for the unknown
    // number tried next.
    menu->CurrentPanel(0);
    EXPECT_TRUE(menu->menuGUI.wheelColor->GetGameObject()->ActiveSelf());
    // An unknown panel number is recorded and switches nothing.
    menu->CurrentPanel(7);
    EXPECT_EQ(static_cast<int>(menu->activePanel), 7);
    EXPECT_TRUE(menu->menuPanels.MainMenu->ActiveSelf());
    menu->SettingActive(false);
    EXPECT_FALSE(menu->menuPanels.Settings->ActiveSelf());
}

TEST_F(MenuStartup, PanelSwitchShowsTheSavedVehicleWhenTheShownOneDiffers) {
    Open();
    MainMenu* menu = Menu();
    SavedGame::SetCurrentVehicle(5);
    // Changes the number alone, so it disagrees with the saved 5. The panel switch has to settle
    // on the saved vehicle, not on this one.
    menu->currentVehicleNumber = 2;
    menu->CurrentPanel(1);
    EXPECT_EQ(menu->currentVehicleNumber, 5);
    EXPECT_TRUE(menu->vehicleSetting[5].vehicle->ActiveSelf());
    EXPECT_FALSE(menu->vehicleSetting[2].vehicle->ActiveSelf());
}

TEST_F(MenuStartup, TheRegisteredMenuGoesWithItsSceneAndTheNextMenuReplacesIt) {
    Open();
    MainMenu* first = Menu();
    EXPECT_EQ(MainMenu::Instance(), first);
    mEngine->Scenes().LoadScene(2);
    Frames(1);
    // With the menu's scene gone, Instance() still returns a menu, but one that belongs to no game
    // object. Asking again must give that same one rather than create another.
    MainMenu* bare = MainMenu::Instance();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetGameObject(), nullptr);
    EXPECT_EQ(MainMenu::Instance(), bare);
    bare->NextVehicle();  // a bare menu has nothing to show, and says so instead of failing
    bare->CurrentPanel(0);
    mEngine->Scenes().LoadScene(1);
    Frames(2);  // replaced at the end of the first frame, started in the second
    EXPECT_EQ(MainMenu::Instance(), Menu());
    EXPECT_NE(MainMenu::Instance(), bare);
}

TEST_F(MenuStartup, ExitButtonQuits) {
    Open();
    Click("Exit");
    EXPECT_TRUE(engine::Application::IsQuitting());
    // The quit has to reach both the application flag and the running engine.
    EXPECT_TRUE(mEngine->QuitRequested());
}

TEST_F(MenuStartup, MissingWidgetsAreLoggedOnceAndSkipped) {
    Open();
    MainMenu* menu = Menu();
    menu->menuGUI.VehicleName = nullptr;
    menu->vehicleRoot = nullptr;
    // Five frames with both references missing would give five messages each if the menu didn't
    // remember what it had already reported.
    Frames(5);
    EXPECT_EQ(mLog.Count("'menuGUI.VehicleName' is not set"), 1);
    EXPECT_EQ(mLog.Count("'vehicleRoot' is not set"), 1);
    // A null toggle is reported as an error and the call changes nothing: the controller mode
    // stays at the 0 set by start-up.
    menu->ControlModeAccel(nullptr);
    EXPECT_TRUE(mLog.Contains(engine::LogLevel::Error, "no toggle passed to ControlModeAccel"));
    EXPECT_EQ(platform::ControllerMode(), 0);
}
