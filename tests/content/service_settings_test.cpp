/*
 * Feeds advert settings files to the loader and checks both the settings returned and the error
 * logged. A file that can't be read or parsed, or a bad identifier, gives an empty identifier and
 * a message naming the file. A wrongly typed test mode alone falls back to false and keeps the
 * identifier. The cases cover the build's own file, malformed texts and paths that can't be opened
 * as files.
 */
#include <fstream>

#include "content/service_settings.h"
#include "engine/log/log.h"
#include "tests/support/temp_prefs.h"

namespace {

// The stream is a temporary, closed at the end of its statement, so the text is on disk before the
// loader opens it. Each call overwrites the same file.
platform::AdSettings LoadText(const engine::TempFolder& folder, const std::string& text) {
    std::filesystem::path file = folder.Path() / "services.json";
    std::ofstream(file) << text;
    return content::LoadAdSettings(file);
}

}  // namespace

TEST(ServiceSettings, TheBuildsFileHoldsASevenDigitGameIdentifier) {
    engine::LogCapture log;
    platform::AdSettings settings = content::LoadAdSettings();
    EXPECT_TRUE(platform::IsValidAdGameId(settings.gameId));
    EXPECT_FALSE(settings.testMode);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
}

TEST(ServiceSettings, BadFilesAreNamedWithTheirFieldAndTurnAdvertsOff) {
    engine::TempFolder folder;
    struct Case {
        std::string text;
        const char* gameId;
        bool testMode;
        const char* error;  // empty: no error
    };
    // The identifier must be a string of seven digits: the bare number 7654321 and the six-digit
    // "765432" are both refused. A test mode of "yes" loses only itself, while 1e999 stops the
    // whole parse and takes the good identifier with it.
    const Case cases[] = {
        {R"({"advertising": {"gameId": "7654321", "testMode": true}})", "7654321", true, ""},
        {R"({"advertising": {"gameId": "7654321"}})", "7654321", false, ""},
        {R"({"advertising": {"gameId": "7654321", "testMode": "yes"}})", "7654321", false,
         "advertising.testMode"},
        {R"({"advertising": {"gameId": 7654321}})", "", false, "advertising.gameId"},
        {R"({"advertising": {"gameId": "765432"}})", "", false, "advertising.gameId"},
        {R"({"advertising": []})", "", false, "'advertising'"},
        {R"({})", "", false, "'advertising'"},
        {R"({"advertising": )", "", false, "field 'advertising': "},
        {R"([1, 2])", "", false, "not a JSON object"},
        // A number beyond double range is a parse failure, named by its field, never an abort.
        {R"({"advertising": {"gameId": "7654321", "testMode": 1e999}})", "", false,
         "field 'advertising.testMode': [json.exception.out_of_range.406] number overflow"},
        {R"({"advertising": {"list": [0, -1e400]}})", "", false, "field 'advertising.list[1]': "},
        {std::string(5000, '[') + std::string(5000, ']'), "", false, "nested deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so an error logged by an earlier one can't satisfy this
        // one.
        engine::LogCapture log;
        platform::AdSettings settings = LoadText(folder, c.text);
        EXPECT_EQ(settings.gameId, c.gameId) << c.text;
        EXPECT_EQ(settings.testMode, c.testMode) << c.text;
        if (*c.error) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error)) << c.text;
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "services.json")) << c.text;
        } else {
            EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0) << c.text;
        }
    }
    engine::LogCapture log;
    EXPECT_EQ(content::LoadAdSettings(folder.Path() / "missing.json").gameId, "");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "missing.json: cannot be read"));
}

TEST(ServiceSettings, AFileThatCannotBeReadTurnsAdvertsOffAndTheGameGoesOn) {
    engine::TempFolder folder;
    // A folder bearing the settings file's name exists but holds no text, and has a message of its
    // own.
    std::filesystem::create_directory(folder.Path() / "services.json");
    // An ordinary file used as a parent folder makes opening the path below it fail, without
    // changing permissions.
    std::ofstream(folder.Path() / "plain") << "x";
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {folder.Path() / "services.json", "services.json: is a folder, not a file; adverts are off"},
        {folder.Path() / "plain" / "services.json", "services.json: cannot be read"},
    };
    for (const auto& [file, message] : cases) {
        engine::LogCapture log;
        EXPECT_EQ(content::LoadAdSettings(file).gameId, "");
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, message)) << file;
    }
}
