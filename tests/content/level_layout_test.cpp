/*
 * Checks how level layouts are read at three depths: ParseLevelLayout takes a JSON document in
 * memory, ParseLevelText raw text and LoadLevelLayout a path. On failure the result tests false
 * and the error string passed in carries the reason. Most failing documents start as the valid one
 * from ValidLayout, get one thing broken and must produce a message with the file name and the
 * field. The shipped levels are instead loaded from disk and compared with one another across the
 * ten scenes.
 */
#include "content/level_layout.h"

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "content/level_scene.h"
#include "tests/support/temp_prefs.h"

namespace {

/// A valid layout with ten start positions of one checkpoint each.
nlohmann::json ValidLayout() {
    // In this brace form a list made up of pairs that begin with a string becomes an object, and
    // any other list an array. So the start is an object with five keys, while its route is an
    // array of two points and its coins an array of one.
    nlohmann::json start = {{"position", {0, 1, 0}},
                            {"rotation", {0, 90, 0}},
                            {"route", {{10, 3, 0}, {20, 3, 0}}},
                            {"coins", {{5, 0.8, 0}}},
                            {"adToken", {15, 0.8, 0}}};
    nlohmann::json starts = nlohmann::json::array();
    // The ten starts are equal copies, so a test may break or read the one at any index from 0 to
    // 9.
    for (int i = 0; i < 10; ++i)
        starts.push_back(start);
    // The keys softGround, obstacles and the pickup radius are left out on purpose of being
    // optional: the document must still be accepted.
    return {{"name", "Test"},
            {"terrain", {{"heightmap", "terrain/test.png"}, {"size", {100, 100}}, {"height", {0, 10}}}},
            {"starts", starts}};
}

// Measures the route over the ground plane, from the start position through the checkpoints in
// order; heights are ignored. For a start of ValidLayout that is (0, 0) to (10, 0) to (20, 0), so
// 20, although the points lie 2 higher than the start.
float RouteLength(const content::StartLayout& start) {
    float length = 0.0f;
    glm::vec2 previous{start.position.x, start.position.z};
    for (const glm::vec3& point : start.route) {
        length += glm::distance(previous, glm::vec2(point.x, point.z));
        previous = {point.x, point.z};
    }
    return length;
}

// Lines up all levels in playing order, so that each can be compared with the one before it, also
// across the border between two scenes.
TEST(LevelLayout, TheShippedLevelsGrowFromShortGentleRoutesToLongMuddyOnes) {
    std::vector<float> lengths;
    std::vector<size_t> checkpoints;
    std::vector<size_t> patches;
    // Scenes 2 to 11 hold ten levels each. Entry 37 of the vectors therefore comes from scene 5 (2
    // + 37 / 10), start index 7, and is reported as level 38.
    for (int scene = 2; scene <= 11; ++scene) {
        std::string error;
        auto layout = content::LoadLevelLayout(content::LevelLayoutFile(scene), error);
        ASSERT_TRUE(layout) << error;
        // The mapping from entry to level number holds only with exactly ten starts per scene, so
        // another count ends the test here.
        ASSERT_EQ(layout->starts.size(), 10u);
        for (const content::StartLayout& start : layout->starts) {
            EXPECT_GE(start.coins.size(), 1u);
            lengths.push_back(RouteLength(start));
            checkpoints.push_back(start.route.size());
            patches.push_back(start.softGround.size());
        }
    }
    ASSERT_EQ(lengths.size(), 100u);
    EXPECT_LT(lengths.front(), 400.0f) << "level 1 is a short route";
    EXPECT_GT(lengths.back(), 2500.0f) << "level 100 runs for kilometres";
    for (size_t level = 1; level < lengths.size(); ++level) {
        // A route may be up to a tenth shorter than the one before: after 1000, 950 passes and 850
        // fails. The counts of checkpoints and soft patches have no such slack; they may stay
        // equal but not drop.
        EXPECT_GE(lengths[level], 0.9f * lengths[level - 1]) << "level " << level + 1;
        EXPECT_GE(checkpoints[level], checkpoints[level - 1]) << "level " << level + 1;
        EXPECT_GE(patches[level], patches[level - 1]) << "level " << level + 1;
    }
    EXPECT_GT(checkpoints.back(), 2 * checkpoints.front());
}

TEST(LevelLayout, AValidDocumentIsReadWithItsDefaults) {
    // The string starts filled so that the check below proves a successful parse clears an old
    // message.
    std::string error = "stale";
    auto layout = content::ParseLevelLayout(ValidLayout(), "level_09.json", error);
    ASSERT_TRUE(layout) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(layout->name, "Test");
    EXPECT_EQ(layout->terrain.heightmap, "terrain/test.png");
    EXPECT_EQ(layout->terrain.size, glm::vec2(100, 100));
    EXPECT_FLOAT_EQ(layout->terrain.maxHeight, 10.0f);
    EXPECT_EQ(layout->starts[3].rotation, glm::vec3(0, 90, 0));
    EXPECT_EQ(layout->starts[3].route[1], glm::vec3(20, 3, 0));
    // The document gives no radius, so a positive value here can only be the default.
    EXPECT_GT(layout->pickupRadius, 0.0f);
}

TEST(LevelLayout, ABadDocumentIsRejectedNamingTheFileAndTheField) {
    // One broken document: spoil changes a valid copy in place, and field is a part of the message
    // that must come back.
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> spoil;
        const char* field;
    };
    const Case cases[] = {
        {"no starts", [](nlohmann::json& d) { d.erase("starts"); }, "field 'starts' is missing"},
        {"nine starts", [](nlohmann::json& d) { d["starts"].erase(0); },
         "field 'starts' must be an array of 10"},
        {"short point",
         [](nlohmann::json& d) {
             d["starts"][3]["route"][1] = {1, 2};
         },
         "field 'starts[3].route[1]' must be an array of three numbers"},
        {"text in a point", [](nlohmann::json& d) { d["starts"][0]["position"][2] = "far"; },
         "field 'starts[0].position[2]' must be a number"},
        {"empty route", [](nlohmann::json& d) { d["starts"][9]["route"] = nlohmann::json::array(); },
         "field 'starts[9].route' must hold 1 to 64"},
        {"no ad token", [](nlohmann::json& d) { d["starts"][5].erase("adToken"); },
         "field 'starts[5].adToken' is missing"},
        {"tiny map",
         [](nlohmann::json& d) {
             // Only the first number is out of range; 100 lies within 64 to 8192, so one bad
             // component is enough to refuse the pair.
             d["terrain"]["size"] = {1e-30, 100};
         },
         "field 'terrain.size' must hold numbers within 64 to 8192"},
        {"no heightmap", [](nlohmann::json& d) { d["terrain"].erase("heightmap"); },
         "field 'terrain.heightmap' is missing"},
        {"heightmap outside the content",
         [](nlohmann::json& d) { d["terrain"]["heightmap"] = "../../etc/x.png"; },
         "field 'terrain.heightmap' must be a path inside the content folder"},
        {"start a kilometre under the ground",
         [](nlohmann::json& d) { d["starts"][2]["position"][1] = -1000; },
         "field 'starts[2].position' lies outside the map's height range"},
        {"route point a thousand kilometres away",
         [](nlohmann::json& d) { d["starts"][4]["route"][0][0] = 1e6; },
         "field 'starts[4].route[0]' lies outside the map"},
        {"ten thousand checkpoints",
         [](nlohmann::json& d) {
             d["starts"][0]["route"] = nlohmann::json::array();
             // The points are well formed, which leaves their number as the reason for the
             // refusal.
             for (int i = 0; i < 10000; ++i)
                 d["starts"][0]["route"].push_back({1, 3, 1});
         },
         "field 'starts[0].route' must hold 1 to 64"},
        {"a hundred thousand coins",
         [](nlohmann::json& d) {
             d["starts"][1]["coins"] = nlohmann::json::array();
             for (int i = 0; i < 100000; ++i)
                 d["starts"][1]["coins"].push_back({1, 1, 1});
         },
         "field 'starts[1].coins' must hold 0 to 200"},
        {"unknown soft ground",
         [](nlohmann::json& d) {
             // The outer braces make an array that holds one object, hence the index [0] in the
             // expected field name.
             d["starts"][6]["softGround"] = {{{"kind", "lava"}, {"position", {0, 0, 0}}, {"size", {5, 5}}}};
         },
         "field 'starts[6].softGround[0].kind' must be one of"},
        {"giant obstacle",
         [](nlohmann::json& d) {
             d["obstacles"] = {{{"kind", "rock"}, {"position", {0, 0, 0}}, {"size", {1, 1, 1e4}}}};
         },
         "field 'obstacles[0].size' must hold numbers within"},
        {"huge number", [](nlohmann::json& d) { d["starts"][1]["coins"][0][0] = 1e30; },
         "field 'starts[1].coins[0][0]' must be a finite number"},
        {"name not text", [](nlohmann::json& d) { d["name"] = 5; }, "field 'name' must be a text"},
        {"not an object", [](nlohmann::json& d) { d = nlohmann::json::array(); }, "must be an object"},
    };
    for (const Case& c : cases) {
        // A fresh document for each case keeps the breaks from adding up; otherwise an earlier
        // error could hide the one under test.
        nlohmann::json document = ValidLayout();
        c.spoil(document);
        std::string error;
        EXPECT_FALSE(content::ParseLevelLayout(document, "level_07.json", error)) << c.what;
        // File name and field are searched for separately, so the wording between them can change
        // without failing the test.
        EXPECT_NE(error.find("level file 'level_07.json'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << c.what << ": " << error;
    }
}

TEST(LevelLayout, TextThatNoParserShouldTrustIsRefusedWithoutThrowing) {
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    };
    // Each text fails for its own reason. 1e999 is correct JSON syntax but exceeds the largest
    // double, about 1.8e308. The brackets are balanced, so depth alone is wrong with them. The
    // bytes ff and fe never occur in UTF-8.
    const Case cases[] = {
        {"a number beyond double range", R"({"name": 1e999})", "a number beyond range"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), "deeper than 6"},
        {"cut off", R"({"name": "x", )", "not valid JSON"},
        {"not UTF-8", "{\"name\": \"\xff\xfe\"}", "not valid JSON"},
        {"empty", "", "not valid JSON"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(content::ParseLevelText(c.text, "level_08.json", error)) << c.what;
        EXPECT_NE(error.find("level file 'level_08.json'"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }
    // The counterpart to the refusals: a valid document written out as text must pass the same
    // function.
    std::string error;
    EXPECT_TRUE(content::ParseLevelText(ValidLayout().dump(), "level_08.json", error)) << error;
}

TEST(LevelLayout, AnUnreadableOrMalformedFileIsRejectedWithItsName) {
    engine::TempFolder folder;
    std::string error;
    // Nothing has been written at this path yet, so this is the case of a file that does not
    // exist.
    EXPECT_FALSE(content::LoadLevelLayout(folder.Path() / "level_05.json", error));
    EXPECT_NE(error.find("level_05.json"), std::string::npos);
    const auto broken = folder.Path() / "level_06.json";
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // loader opens the file.
    std::ofstream(broken) << "{ \"name\": \"cut off\", ";
    EXPECT_FALSE(content::LoadLevelLayout(broken, error));
    EXPECT_NE(error.find("level file 'level_06.json': not valid JSON"), std::string::npos) << error;
    const auto folderNamedLikeALevel = folder.Path() / "level_07.json";
    // A folder exists under its path just as a file does, so a check for existence alone would let
    // it through to the reader.
    std::filesystem::create_directory(folderNamedLikeALevel);
    EXPECT_FALSE(content::LoadLevelLayout(folderNamedLikeALevel, error));
    EXPECT_NE(error.find("level file 'level_07.json': is not a regular file"), std::string::npos) << error;
}

}  // namespace
