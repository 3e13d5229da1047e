#include "game/navigation/focus_navigator.h"

#include <set>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "game/menu/main_menu.h"
#include "tests/game/menu/menu_fixture.h"

namespace {

namespace Key = engine::KeyCode;

class FocusNavigation : public testing_support::MenuFixture {
protected:
    game::FocusNavigator* Navigator() { return Active()->FindComponent<game::FocusNavigator>(); }
    void Key(int code) {
        mInput->PressKey(code);
        Frames(1);
        mInput->ReleaseKey(code);
        Frames(1);
    }
    std::string Focused() {
        engine::Selectable* focus = Navigator()->Focus();
        return focus ? focus->GetGameObject()->Name() : "";
    }
    /// Every button, switch and movable slider shown under a panel.
    std::set<std::string> Pressable(const char* panel) {
        std::set<std::string> names;
        for (engine::Selectable* s :
             Active()->FindObject(panel)->GetComponentsInChildren<engine::Selectable>()) {
            if (dynamic_cast<engine::Button*>(s) || dynamic_cast<engine::Toggle*>(s) ||
                (dynamic_cast<engine::Slider*>(s) && s->IsInteractable()))
                names.insert(s->GetGameObject()->Name());
        }
        return names;
    }
    /// Names the focus visits on that many presses of a key.
    std::set<std::string> Visit(int code, size_t presses) {
        std::set<std::string> seen;
        for (size_t i = 0; i < presses; ++i) {
            Key(code);
            seen.insert(Focused());
        }
        return seen;
    }
};

}  // namespace

TEST_F(FocusNavigation, TheFocusReachesEveryButtonOfEachPanel) {
    Open();
    ASSERT_NE(Navigator(), nullptr);
    EXPECT_EQ(Navigator()->Focus(), nullptr);  // nothing shows a focus until a key is used

    // The main panel's column, by arrow: the first press shows the default, then down the column.
    const std::set<std::string> main = Pressable("MainMenuPanel");
    EXPECT_EQ(main.size(), 7u);
    Key(Key::DownArrow);
    EXPECT_EQ(Focused(), "Start");
    EXPECT_EQ(Navigator()->Focus()->State(), engine::SelectionState::Selected);
    EXPECT_EQ(Visit(Key::DownArrow, main.size()), main);

    struct PanelCase {
        const char* open;
        const char* panel;
    };
    for (PanelCase c : {PanelCase{"Settings", "SettingsPanel"}, PanelCase{"Garage", "GaragePanel"},
                        PanelCase{"LevelSelect", "LeagueSelectLevelPanel"}}) {
        SCOPED_TRACE(c.panel);
        Menu()->CurrentPanel(0);
        Menu()->SettingActive(false);
        Click(c.open);
        const std::set<std::string> expected = Pressable(c.panel);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(Visit(Key::Tab, expected.size() + 1), expected);
    }
}

TEST_F(FocusNavigation, ReturnPressesTheFocusAndEscapeLeavesAPanelAsItsBackButtonDoes) {
    Open();
    Key(Key::DownArrow);  // focus on Start
    Key(Key::DownArrow);  // Garage
    ASSERT_EQ(Focused(), "Garage");
    Key(Key::Return);
    EXPECT_EQ(Menu()->activePanel, game::Panels::SelectVehicle);
    Frames(1);
    EXPECT_EQ(Focused(), "SelectCar");  // the focus follows to the new panel's default
    Key(Key::Escape);
    EXPECT_EQ(Menu()->activePanel, game::Panels::MainMenu);

    // The pad's buttons do the same: right face button back, bottom face button press.
    Click("LevelSelect");
    EXPECT_EQ(Menu()->activePanel, game::Panels::LeagueSelectLevel);
    Key(Key::PadEast);
    EXPECT_EQ(Menu()->activePanel, game::Panels::MainMenu);
    Key(Key::PadDown);  // shows the focus on Start
    Key(Key::PadDown);
    Key(Key::PadSouth);
    EXPECT_EQ(Menu()->activePanel, game::Panels::SelectVehicle);

    // A pointer press puts the focus away.
    Click("GarageBack");
    Frames(1);
    EXPECT_EQ(Navigator()->Focus(), nullptr);
}
