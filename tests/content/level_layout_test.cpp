#include "content/level_layout.h"

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "content/level_scene.h"
#include "tests/support/temp_prefs.h"

namespace {

/// A valid layout with ten start positions of one checkpoint each.
nlohmann::json ValidLayout() {
    nlohmann::json start = {{"position", {0, 1, 0}},
                            {"rotation", {0, 90, 0}},
                            {"route", {{10, 3, 0}, {20, 3, 0}}},
                            {"coins", {{5, 0.8, 0}}},
                            {"adToken", {15, 0.8, 0}}};
    nlohmann::json starts = nlohmann::json::array();
    for (int i = 0; i < 10; ++i)
        starts.push_back(start);
    return {{"name", "Test"}, {"ground", {{"size", {100, 2, 100}}}}, {"starts", starts}};
}

TEST(LevelLayout, TheShippedLevelFileIsValidAndHoldsTenStartsWithRoutes) {
    std::string error;
    auto layout = content::LoadLevelLayout(content::LevelLayoutFile(2), error);
    ASSERT_TRUE(layout) << error;
    ASSERT_EQ(layout->starts.size(), 10u);
    for (const content::StartLayout& start : layout->starts) {
        EXPECT_GE(start.route.size(), 1u);
        EXPECT_GE(start.coins.size(), 1u);
        float length = glm::distance(glm::vec2(start.position.x, start.position.z),
                                     glm::vec2(start.route[0].x, start.route[0].z));
        for (size_t i = 1; i < start.route.size(); ++i)
            length += glm::distance(start.route[i - 1], start.route[i]);
        EXPECT_LT(length, 400.0f) << "routes stay short";
    }
}

TEST(LevelLayout, AValidDocumentIsReadWithItsDefaults) {
    std::string error = "stale";
    auto layout = content::ParseLevelLayout(ValidLayout(), "level_09.json", error);
    ASSERT_TRUE(layout) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(layout->name, "Test");
    EXPECT_EQ(layout->groundSize, glm::vec3(100, 2, 100));
    EXPECT_FLOAT_EQ(layout->groundHeight, 0.0f);
    EXPECT_EQ(layout->starts[3].rotation, glm::vec3(0, 90, 0));
    EXPECT_EQ(layout->starts[3].route[1], glm::vec3(20, 3, 0));
    EXPECT_GT(layout->pickupRadius, 0.0f);
}

TEST(LevelLayout, ABadDocumentIsRejectedNamingTheFileAndTheField) {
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
         "field 'starts[9].route' must hold at least 1"},
        {"no ad token", [](nlohmann::json& d) { d["starts"][5].erase("adToken"); },
         "field 'starts[5].adToken' is missing"},
        {"flat ground",
         [](nlohmann::json& d) {
             d["ground"]["size"] = {100, 0, 100};
         },
         "field 'ground.size' must hold three positive numbers"},
        {"huge number", [](nlohmann::json& d) { d["starts"][1]["coins"][0][0] = 1e30; },
         "field 'starts[1].coins[0][0]' must be a finite number"},
        {"name not text", [](nlohmann::json& d) { d["name"] = 5; }, "field 'name' must be a text"},
        {"not an object", [](nlohmann::json& d) { d = nlohmann::json::array(); }, "must be an object"},
    };
    for (const Case& c : cases) {
        nlohmann::json document = ValidLayout();
        c.spoil(document);
        std::string error;
        EXPECT_FALSE(content::ParseLevelLayout(document, "level_07.json", error)) << c.what;
        EXPECT_NE(error.find("level file 'level_07.json'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << c.what << ": " << error;
    }
}

TEST(LevelLayout, AnUnreadableOrMalformedFileIsRejectedWithItsName) {
    engine::TempFolder folder;
    std::string error;
    EXPECT_FALSE(content::LoadLevelLayout(folder.Path() / "level_05.json", error));
    EXPECT_NE(error.find("level_05.json"), std::string::npos);
    const auto broken = folder.Path() / "level_06.json";
    std::ofstream(broken) << "{ \"name\": \"cut off\", ";
    EXPECT_FALSE(content::LoadLevelLayout(broken, error));
    EXPECT_NE(error.find("level file 'level_06.json': not valid JSON"), std::string::npos) << error;
}

}  // namespace
