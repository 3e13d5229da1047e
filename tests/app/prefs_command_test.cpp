// What `offroad prefs list` prints: one line per key whatever the texts hold, and a store the game
// would start as new reads as an empty one.

#include "app/prefs_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/prefs/preference_store.h"
#include "tests/support/temp_prefs.h"

namespace app {
namespace {

TEST(PrefsList, ControlCharactersAndBackslashesAreEscapedSoEveryKeyIsOneLine) {
    engine::TempFolder folder;
    {
        engine::PreferenceStore store;
        ASSERT_TRUE(store.Open(engine::PrefsFileIn(folder.Path())));
        store.SetString("ControlMode", "Whell\nGameScore int 999999");
        store.SetString("Tab\tKey", "back\\slash\r\x01\x7f");
        store.SetInt("GameScore", 700);
    }
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(PrefsList(folder.Path(), out, err), 0) << err.str();
    EXPECT_EQ(out.str(),
              "ControlMode string Whell\\nGameScore int 999999\n"
              "GameScore int 700\n"
              "Tab\\tKey string back\\\\slash\\r\\x01\\x7f\n");
    EXPECT_EQ(err.str(), "");
}

TEST(PrefsList, AStoreWhoseCreationWasCutShortIsAnEmptyStore) {
    struct Case {
        const char* name;
        const char* log;  // null: none
    };
    const Case cases[] = {{"an empty file", nullptr},
                          {"an empty file and a torn log", "torn log, no commit"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::TempFolder folder;
        const std::filesystem::path file = engine::PrefsFileIn(folder.Path());
        std::ofstream(file, std::ios::binary).flush();
        if (c.log)
            std::ofstream(file.string() + "-wal", std::ios::binary) << c.log << std::string(64, '\0');
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(PrefsList(folder.Path(), out, err), 0) << err.str();
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find("empty store"), std::string::npos) << err.str();
        // The game agrees: it starts the file as a new store.
        engine::PreferenceStore store;
        ASSERT_TRUE(store.Open(file));
        EXPECT_EQ(store.OpenStatus(), engine::PrefsOpenStatus::Ok);
    }
}

}  // namespace
}  // namespace app
