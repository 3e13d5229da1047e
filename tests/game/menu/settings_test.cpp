/*
 * Works the settings panel of the real menu scene with scripted clicks, keys and touches, and
 * compares the live engine state with the saved keys after each step. A test opens the panel
 * through the shared helper, acts on widgets found by name, and in many cases restarts the game on
 * the same saved game to see what was kept. A restart or an erase replaces the scene, so widget
 * and menu pointers taken before it must be looked up again. The controller mode, quality level
 * and listener volume are engine-wide and are not reset by a restart.
 */
#include "engine/audio/audio_listener.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/quality_settings.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "game/state/saved_keys.h"
#include "tests/game/menu/menu_fixture.h"

using game::SavedGame;

namespace {

class MenuSettings : public testing_support::MenuFixture {
protected:
    // Goes in through the button's own click, so every test here also depends on the main menu's
    // wiring. A failed ASSERT leaves only this helper; the calling test still goes on.
    void OpenSettings() {
        Open();
        Click("Settings");
        ASSERT_TRUE(Menu()->menuPanels.Settings->ActiveSelf());
    }
};

}  // namespace

TEST_F(MenuSettings, SettingsButtonOpensThePanelOverHiddenPanelsAndCloseReturns) {
    OpenSettings();
    EXPECT_FALSE(Menu()->menuPanels.MainMenu->ActiveSelf());
    EXPECT_EQ(Menu()->activePanel, game::Panels::Settings);
    Click("SettingsClose");
    EXPECT_FALSE(Menu()->menuPanels.Settings->ActiveSelf());
    EXPECT_TRUE(Menu()->menuPanels.MainMenu->ActiveSelf());
}

TEST_F(MenuSettings, ChoosingAModeTurnsTheOldOneOffAndTheLastCalledModeWins) {
    OpenSettings();
    Click("AccelModeToggle");
    // ButtonMode turned off first (mode 0, nothing written), then AccelMode on (written, mode 1).
    EXPECT_EQ(SavedGame::ControlMode(), "Accel");
    EXPECT_EQ(platform::ControllerMode(), 1);
    EXPECT_FALSE(Widget<engine::Toggle>("ButtonModeToggle")->IsOn());
    Click("JoystickModeToggle");
    EXPECT_EQ(SavedGame::ControlMode(), "Joystick");
    EXPECT_EQ(platform::ControllerMode(), 3);

    // An operation called with its toggle off sets its mode without writing the name.
    auto* wheel = Widget<engine::Toggle>("WhellModeToggle");
    // Makes sure the toggle really is off, because the call below is meant to take the path that
    // sets the mode but saves no name.
    ASSERT_FALSE(wheel->IsOn());
    Menu()->ControlModeWhell(wheel);
    EXPECT_EQ(platform::ControllerMode(), 2);
    EXPECT_EQ(SavedGame::ControlMode(), "Joystick");

    // Mode and saved name disagree here, 2 against "Joystick". The restart leaves the controller
    // mode alone, so reading 3 afterwards means the menu's start set it again from the saved name.
    Restart();
    EXPECT_EQ(platform::ControllerMode(), 3);
    EXPECT_TRUE(Widget<engine::Toggle>("JoystickModeToggle")->IsOn());
    EXPECT_FALSE(Widget<engine::Toggle>("ButtonModeToggle")->IsOn());
}

TEST_F(MenuSettings, QualityButtonsPassOneBasedNumbers) {
    OpenSettings();
    struct Case {
        const char* button;
        int level, stored;
    };
    // The first, a middle and the last button. Buttons and the saved key count from 1 while engine
    // levels count from 0: "Quality3" applies level 2 and stores 3.
    for (const Case& c : {Case{"Quality1", 0, 1}, Case{"Quality3", 2, 3}, Case{"Quality6", 5, 6}}) {
        Click(c.button);
        EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), c.level) << c.button;
        EXPECT_TRUE(engine::QualitySettings::LastAppliedExpensiveChanges());
        EXPECT_EQ(SavedGame::QualitySettings(), c.stored) << c.button;
        Frames(1);
        // Only the chosen button shows itself chosen.
        const glm::vec4 chosen = Widget<engine::Image>(c.button)->Color();
        for (int q = 1; q <= 6; ++q) {
            const std::string name = "Quality" + std::to_string(q);
            if (name != c.button) {
                EXPECT_NE(Widget<engine::Image>(name)->Color(), chosen) << name << " beside " << c.button;
            }
        }
    }
    Restart();
    // The last case stored 6, which has to come back as level 5 and not as 6.
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 5);
}

TEST_F(MenuSettings, SoundAndMusicSwitchesActAtOnceAndAreKept) {
    OpenSettings();
    // A volume that is neither 0 nor 1 shows that the switch does not bring back the earlier
    // value: off gives 0, and on gives full volume, not 0.4.
    engine::AudioListener::SetVolume(0.4f);
    Click("AudioToggle");
    EXPECT_FLOAT_EQ(engine::AudioListener::Volume(), 0.0f);
    // The saved key is inverted: 1 stands for sound off and 0 for sound on. The music key works
    // the same way.
    EXPECT_EQ(SavedGame::AudioActive(), 1);
    Click("AudioToggle");
    EXPECT_FLOAT_EQ(engine::AudioListener::Volume(), 1.0f);
    EXPECT_EQ(SavedGame::AudioActive(), 0);

    Click("MusicToggle");
    EXPECT_TRUE(Menu()->menuMusic->Mute());
    EXPECT_EQ(SavedGame::MusicActive(), 1);
    // The third click on this switch (off, on, off), so both sound and music are off when the game
    // restarts.
    Click("AudioToggle");
    Restart();
    EXPECT_TRUE(Menu()->menuMusic->Mute());
    EXPECT_FALSE(Menu()->menuGUI.music->IsOn());
    EXPECT_FALSE(Menu()->menuGUI.audio->IsOn());
    EXPECT_FLOAT_EQ(engine::AudioListener::Volume(), 0.0f);
    // A call without a toggle must end in a logged error, not in a null dereference.
    Menu()->DisableMusicButton(nullptr);
    EXPECT_TRUE(mLog.Contains(engine::LogLevel::Error, "no toggle passed to DisableMusicButton"));
}

TEST_F(MenuSettings, TheSensitivitySliderMovesByPressDragAndArrowKeysAndIsSaved) {
    OpenSettings();
    auto* slider = Widget<engine::Slider>("SensitivitySlider");
    const engine::ScreenRect bar =
        slider->GetGameObject()->GetComponent<engine::RectTransform>()->ScreenRectangle();
    // Turns a share of the track's width into a screen point at its middle height. Shares above 1
    // lie past the right end: 1.5 is half a width beyond it.
    const auto along = [&](float share) {
        return glm::vec2(bar.position.x + share * bar.size.x, bar.Center().y);
    };
    const float range = slider->MaxValue() - slider->MinValue();
    // The value expected at the same share, in the slider's own units, so the checks hold whatever
    // its minimum and maximum are.
    const auto at = [&](float share) { return slider->MinValue() + share * range; };

    // A press on the track puts the value there; dragged on while held, even past its end, the
    // value follows; the release keeps it.
    mInput->SetPointer(along(0.25f));
    mInput->PressKey(engine::KeyCode::Mouse0);
    Frames(1);
    EXPECT_NEAR(slider->Value(), at(0.25f), 0.01f);
    mInput->SetPointer(along(0.75f));
    Frames(1);
    EXPECT_NEAR(slider->Value(), at(0.75f), 0.01f);
    // Half a width past the end and 40 units off to the side. The button is still held, so the
    // slider keeps following the pointer although it has left the bar, and the value stops at the
    // maximum.
    mInput->SetPointer(along(1.5f) + glm::vec2(0.0f, 40.0f));
    Frames(1);
    EXPECT_FLOAT_EQ(slider->Value(), slider->MaxValue());
    // Brings the value back from the end before the release, so the saved number is told apart
    // from the maximum; the arrow keys below also count from this half.
    mInput->SetPointer(along(0.5f));
    Frames(1);
    mInput->ReleaseKey(engine::KeyCode::Mouse0);
    Frames(1);
    EXPECT_NEAR(SavedGame::Sensitivity(), at(0.5f), 0.01f);

    // By keys: Tab reaches the slider, Left and Right move it by a twentieth of its range.
    for (int i = 0; i < 20 && !slider->Focused(); ++i) {
        // Press and release get a frame each, so every round is a new key press. Twenty rounds
        // bound the search, and the ASSERT after the loop reports a slider that was not reached.
        mInput->PressKey(engine::KeyCode::Tab);
        Frames(1);
        mInput->ReleaseKey(engine::KeyCode::Tab);
        Frames(1);
    }
    ASSERT_TRUE(slider->Focused()) << "the slider is in the focus order";
    for (int code : {engine::KeyCode::RightArrow, engine::KeyCode::RightArrow, engine::KeyCode::LeftArrow}) {
        mInput->PressKey(code);
        Frames(1);
        mInput->ReleaseKey(code);
        Frames(1);
    }
    EXPECT_TRUE(slider->Focused()) << "sideways keys move the value, not the focus";
    // Two steps right and one left from the middle: 0.5 + 0.05 + 0.05 - 0.05 = 0.55 of the range.
    const float chosen = at(0.55f);
    EXPECT_NEAR(SavedGame::Sensitivity(), chosen, 0.01f);
    Restart();
    EXPECT_NEAR(SavedGame::Sensitivity(), chosen, 0.01f) << "kept in the saved game";
}

TEST_F(MenuSettings, EraseSaveAsksFirstAndCancelEscapeOrReturnKeepEverything) {
    OpenSettings();
    // A score other than 0, so an erase that happened by mistake would show.
    SavedGame::SetGameScore(900);
    // Valid only while this menu scene lives. Confirming the erase loads the boot scene, so the
    // pointer is not used after the loop.
    engine::GameObject* dialog = Active()->FindObject("EraseConfirmDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->ActiveSelf());
    const auto key = [this](int code) {
        mInput->PressKey(code);
        Frames(1);
        mInput->ReleaseKey(code);
        Frames(1);
    };
    // Cancel by click, by Escape, and by Return with nothing focused: the dialog goes, the saved
    // game stays.
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        Click("EraseSave");
        ASSERT_TRUE(dialog->ActiveSelf());
        if (how == 0)
            Click("EraseCancel");
        else
            key(how == 1 ? engine::KeyCode::Escape : engine::KeyCode::Return);
        EXPECT_FALSE(dialog->ActiveSelf());
        EXPECT_EQ(SavedGame::GameScore(), 900);
        // Escape must close the dialog alone; if the same press also reached the panel beneath,
        // the settings would be left as well.
        EXPECT_TRUE(Menu()->menuPanels.Settings->ActiveSelf()) << "back on the settings";
    }
    // Confirmed by a finger: erased, and the boot scene starts the game afresh.
    Click("EraseSave");
    auto* erase = Widget<engine::RectTransform>("EraseConfirm");
    ASSERT_NE(erase, nullptr);
    // The touch counterpart of Click: finger 1 goes down in one frame and comes up in the next,
    // under the same id.
    mInput->TouchBegin(1, erase->ScreenRectangle().Center());
    Frames(1);
    mInput->TouchEnd(1);
    Frames(1);
    EXPECT_EQ(ActiveIndex(), 0);
    EXPECT_EQ(SavedGame::GameScore(), 0);
}

TEST_F(MenuSettings, EraseSaveThenRestartBehavesLikeTheFirstRun) {
    // Begins at the boot scene rather than the menu, so the snapshot below includes whatever the
    // start-up itself saves.
    Open(0);
    ASSERT_TRUE(UntilMenu());
    // A copy of the entries, taken before anything is changed, so it outlasts the erase and serves
    // as the reference.
    std::vector<engine::PrefEntry> firstRun = engine::Prefs().Entries();
    int firstQuality = engine::QualitySettings::GetQualityLevel();

    // Play around: coins, a vehicle, a level, settings.
    SavedGame::SetGameScore(900);
    // Each panel is left by its back button before the next is opened, because Click finds only
    // widgets that are shown.
    Click("LevelSelect");
    Click("Level37");
    Click("LevelSelectBack");
    Click("Garage");
    Click("NextVehicle");
    Click("NextVehicle");
    Click("GarageBack");
    Click("Settings");
    Click("WhellModeToggle");
    Click("MusicToggle");
    Click("AudioToggle");
    Click("Quality5");
    // Two steps from vehicle 0. Without this check the test could pass with nothing changed and so
    // nothing to erase.
    ASSERT_EQ(SavedGame::CurrentVehicle(), 2);
    ASSERT_EQ(Menu()->allRestMaterials.size(), 25u);
    // The list is copied because the erase replaces the menu scene, and Menu() finds no menu in
    // the boot scene where the colours are checked.
    const auto paints = Menu()->allRestMaterials;
    for (const auto& paint : paints)
        paint->SetColor("_Color", engine::Color(0.9f, 0.1f, 0.1f, 1.0f));

    Click("EraseSave");
    Click("EraseConfirm");
    // Painted red just above, so the grey can only come from the erase.
    for (const auto& paint : paints)
        EXPECT_EQ(paint->GetColor("_Color").ToVec4(), glm::vec4(0.7f, 0.7f, 0.7f, 1.0f));
    EXPECT_EQ(ActiveIndex(), 0);  // loaded directly, at the end of the click's frame
    EXPECT_EQ(SavedGame::PreLoad(), 1);
    ASSERT_TRUE(UntilMenu());
    // The same number of entries here and every first-run key with its old value in the loop:
    // together they rule out a key left over from playing.
    EXPECT_EQ(engine::Prefs().Entries().size(), firstRun.size());
    for (const engine::PrefEntry& e : firstRun) {
        auto value = engine::Prefs().Find(e.key);
        ASSERT_TRUE(value.has_value()) << e.key;
        EXPECT_EQ(*value, e.value) << e.key;
    }
    EXPECT_EQ(Menu()->gameScore, 0);
    EXPECT_EQ(Menu()->currentVehicleNumber, 0);
    EXPECT_TRUE(Menu()->vehicleSetting[0].vehicle->ActiveSelf());
    // Quality was changed by the player; the first-run start-up selects level 1 again.
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), firstQuality);
    EXPECT_EQ(platform::ControllerMode(), 0);
    EXPECT_TRUE(Menu()->menuGUI.ButtonMode->IsOn());
    EXPECT_FALSE(Menu()->menuMusic->Mute());
    EXPECT_FLOAT_EQ(engine::AudioListener::Volume(), 1.0f);
    // The reset colours hold in the new menu: its vehicles wear the same paint.
    auto* renderer = Menu()->vehicleSetting[4].vehicle->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // Looks at the material the new scene's renderer draws with, not at the list copied from the
    // old menu.
    EXPECT_EQ(renderer->RenderedMaterial()->GetColor("_Color").ToVec4(), glm::vec4(0.7f, 0.7f, 0.7f, 1.0f));
}
