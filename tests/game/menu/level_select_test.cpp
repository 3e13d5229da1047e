/*
 * Checks how a level string of scene, position and level index is parsed, applied and stored, and
 * how the level buttons produce such numbers. Applying a string has two visible results, the one
 * red level panel and the three saved numbers, so most tests compare both. Earlier valid strings
 * serve as a known state that a refused one must leave in place.
 */
#include <string>

#include "engine/prefs/preference_store.h"
#include "game/menu/level_string.h"
#include "game/state/saved_keys.h"
#include "tests/game/menu/menu_fixture.h"

using game::SavedGame;

namespace {

constexpr glm::vec4 kRed{1, 0, 0, 1};
constexpr glm::vec4 kGrey{0.3f, 0.3f, 0.3f, 1};

class LevelSelect : public testing_support::MenuFixture {
protected:
    // Which levels are red; -1 when none, -2 when more than one.
    int Highlighted() {
        // The first red panel gives its index; a further one turns the result into -2, which then
        // stays. A colour that is neither red nor grey fails the test at that panel.
        int found = -1;
        for (int k = 0; k < 100; ++k) {
            glm::vec4 c = Menu()
                              ->levelSetting[static_cast<size_t>(k)]
                              .panel->GetGameObject()
                              ->GetComponent<engine::Image>()
                              ->Color();
            if (c == kRed)
                found = found == -1 ? k : -2;
            else
                EXPECT_EQ(c, kGrey) << k;
        }
        return found;
    }
    void Keys(int scene, int position, int level) {
        EXPECT_EQ(SavedGame::CurrentLevelNumber(), scene);
        EXPECT_EQ(SavedGame::CurrentLevelPosition(), position);
        EXPECT_EQ(SavedGame::CurrentLevelUnlocked(), level);
    }
};

}  // namespace

TEST_F(LevelSelect, ParsingTakesDecimalPiecesAndRefusesEverythingElse) {
    using Numbers = std::optional<std::vector<int>>;
    struct Case {
        const char* text;
        Numbers expect;
    };
    // Spaces around a piece and one leading sign are accepted, and the count of pieces is not
    // judged here. An empty piece, a fraction, hexadecimal or a number too large for int refuses
    // the whole string.
    const Case cases[] = {
        {"2,1,0", std::vector<int>{2, 1, 0}},
        {" 3 , 4 ,+23", std::vector<int>{3, 4, 23}},
        {"-1,2", std::vector<int>{-1, 2}},
        {"5", std::vector<int>{5}},
        {"1,2,3,4", std::vector<int>{1, 2, 3, 4}},
        {"", std::nullopt},
        {"2,,3", std::nullopt},
        {"2,1,", std::nullopt},
        {"2;1;0", std::nullopt},
        {"2,x,5", std::nullopt},
        {"2,1.5,0", std::nullopt},
        {"2,+-1,0", std::nullopt},
        {"2,1,99999999999", std::nullopt},
        {"0x10,1,0", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::ParseLevelNumbers(c.text), c.expect) << '"' << c.text << '"';
    EXPECT_EQ(game::MakeLevelString(11, 10, 99), "11,10,99");
}

TEST_F(LevelSelect, ApplyingALevelStringHighlightsItsLevelAndStoresItsNumbers) {
    Open();
    Menu()->currentLevel("3,4,23");
    EXPECT_EQ(Highlighted(), 23);
    Keys(3, 4, 23);
    EXPECT_EQ(SavedGame::ShowRewiew(), 0);
    // The scene and position are stored as given even when they do not match the level.
    Menu()->currentLevel("9,9,5,77");
    EXPECT_EQ(Highlighted(), 5);
    Keys(9, 9, 5);
}

TEST_F(LevelSelect, ALevelIndexOutsideTheListGreysEveryLevelAndStoresNothing) {
    Open();
    Menu()->currentLevel("3,4,23");
    // With 100 levels the last index is 99, so 100 matches no panel. The old highlight is cleared
    // all the same, while the saved numbers stay those of level 23.
    Menu()->currentLevel("11,10,100");
    EXPECT_EQ(Highlighted(), -1);
    Keys(3, 4, 23);
}

TEST_F(LevelSelect, MalformedAndShortStringsStopBeforeAnyKeyChanges) {
    Open();
    Menu()->currentLevel("3,4,23");
    // The key is removed so that its return shows how far a string got. A malformed one stops
    // before writing it; the two numbers of "5,2" parse, so the key is written, but the level and
    // its highlight stay untouched.
    engine::Prefs().DeleteKey("ShowRewiew");
    for (const char* bad : {"3,x,5", "", "3,,5", "abc"}) {
        Menu()->currentLevel(bad);
        EXPECT_EQ(Highlighted(), 23) << bad;
        Keys(3, 4, 23);
        EXPECT_FALSE(engine::Prefs().HasKey("ShowRewiew")) << bad;
    }
    Menu()->currentLevel("5,2");
    EXPECT_EQ(Highlighted(), 23);
    Keys(3, 4, 23);
    EXPECT_TRUE(engine::Prefs().HasKey("ShowRewiew"));
    EXPECT_EQ(SavedGame::ShowRewiew(), 0);
}

TEST_F(LevelSelect, OpeningTheLevelListOnAFreshStoreWritesTheFirstLevel) {
    Open();
    Keys(0, 0, 0);
    Menu()->CurrentPanel(2);  // the other list redraws nothing
    Keys(0, 0, 0);
    // The button clicked next sits on the main panel, and Click only finds widgets that are shown.
    Menu()->CurrentPanel(0);
    Click("LevelSelect");
    Keys(2, 1, 0);
    EXPECT_EQ(Highlighted(), 0);
    EXPECT_TRUE(Menu()->menuPanels.LeagueSelectLevel->ActiveSelf());
}

TEST_F(LevelSelect, LevelButtonsFollowTheProgression) {
    Open();
    Click("LevelSelect");
    struct Case {
        int button;
        int scene, position, level;
    };
    // Button n stands for level index n - 1, with ten levels to a scene starting at scene 2.
    // Button 24 is index 23: scene 2 + 23 / 10 = 4 and position 1 + 23 % 10 = 4.
    for (Case c : {Case{1, 2, 1, 0}, Case{10, 2, 10, 9}, Case{11, 3, 1, 10}, Case{24, 4, 4, 23},
                   Case{100, 11, 10, 99}}) {
        Click("Level" + std::to_string(c.button));
        Keys(c.scene, c.position, c.level);
        EXPECT_EQ(Highlighted(), c.level);
    }
    for (int k = 0; k < 100; ++k) {
        const game::LevelSetting& level = Menu()->levelSetting[static_cast<size_t>(k)];
        ASSERT_EQ(level.ScenesNumber, 2 + k / 10) << k;
        ASSERT_EQ(level.PositionNumber, 1 + k % 10) << k;
        EXPECT_FALSE(level.locked);
        EXPECT_FALSE(level.lockImage->GetGameObject()->ActiveSelf());
        EXPECT_TRUE(level.panel->IsEnabled());
    }
}
