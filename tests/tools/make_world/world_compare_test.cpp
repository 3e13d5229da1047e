/*
 * Pins down how far a regenerated scene may drift from the committed one before the comparison
 * refuses it. Heightmaps are built in memory and levels parsed from short JSON texts, so no
 * content file is read. Cases vary a fixed baseline and check the verdict; the count of moved
 * values is checked only where the drift is accepted.
 */
#include "tools/make_world/world_compare.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

content::Heightmap Flat(int side, std::uint16_t height) {
    content::Heightmap map;
    map.width = side;
    map.depth = side;
    map.samples.assign(static_cast<std::size_t>(side) * side, height);
    return map;
}

TEST(WorldCompare, HeightsMayMoveOneStepAndNoMore) {
    const content::Heightmap committed = Flat(33, 30000);
    struct Case {
        const char* what;
        int change;
        bool near;
    };
    for (const Case c :
         {Case{"the same", 0, true}, Case{"one step up", 1, true}, Case{"one step down", -1, true},
          Case{"two steps up", 2, false}, Case{"far off", -500, false}}) {
        // A fresh copy per case keeps changes from adding up. From 30000 even the -500 case gives
        // 29500, so the cast back to 16 bits never wraps.
        content::Heightmap made = committed;
        made.samples[100] = static_cast<std::uint16_t>(made.samples[100] + c.change);
        int moved = 0;
        std::string why;
        EXPECT_EQ(make_world::NearHeights(committed, made, moved, why), c.near) << c.what << ": " << why;
        if (c.near) {
            EXPECT_EQ(moved, c.change != 0 ? 1 : 0) << c.what;
        }
    }
    int moved = 0;
    std::string why;
    // Both maps hold 30000 throughout, so only the size can cause the refusal. The wording matters
    // because make_world prints it after "it".
    EXPECT_FALSE(make_world::NearHeights(committed, Flat(65, 30000), moved, why));
    EXPECT_EQ(why, "has another size");
}

TEST(WorldCompare, LevelNumbersMayMoveOneHundredthAndNothingElseMayChange) {
    const nlohmann::json committed = nlohmann::json::parse(
        R"({"name": "Quarry", "starts": [{"position": [12.34, 5.5, -8.0], "coins": 7, "route": [[1.5, 2.0]]}]})");
    struct Case {
        const char* what;
        const char* made;
        bool near;
    };
    // Decimals such as 12.34 and 12.35 are inexact as doubles, so the accepted hundredth needs
    // some rounding slack while 12.36 must still fail.
    const Case cases[] = {
        {"the same",
         R"({"name": "Quarry", "starts": [{"position": [12.34, 5.5, -8.0], "coins": 7, "route": [[1.5, 2.0]]}]})",
         true},
        {"a hundredth off",
         R"({"name": "Quarry", "starts": [{"position": [12.35, 5.49, -8.01], "coins": 7, "route": [[1.5, 2.0]]}]})",
         true},
        {"two hundredths off",
         R"({"name": "Quarry", "starts": [{"position": [12.36, 5.5, -8.0], "coins": 7, "route": [[1.5, 2.0]]}]})",
         false},
        {"a count changed",
         R"({"name": "Quarry", "starts": [{"position": [12.34, 5.5, -8.0], "coins": 8, "route": [[1.5, 2.0]]}]})",
         false},
        {"a name changed",
         R"({"name": "Quarr", "starts": [{"position": [12.34, 5.5, -8.0], "coins": 7, "route": [[1.5, 2.0]]}]})",
         false},
        {"a checkpoint more",
         R"({"name": "Quarry", "starts": [{"position": [12.34, 5.5, -8.0], "coins": 7, "route": [[1.5, 2.0], [3.0, 4.0]]}]})",
         false},
        {"a key renamed",
         R"({"name": "Quarry", "starts": [{"place": [12.34, 5.5, -8.0], "coins": 7, "route": [[1.5, 2.0]]}]})",
         false},
        {"a number became text",
         R"({"name": "Quarry", "starts": [{"position": [12.34, "5.5", -8.0], "coins": 7, "route": [[1.5, 2.0]]}]})",
         false},
    };
    for (const Case& c : cases) {
        int moved = 0;
        EXPECT_EQ(make_world::NearLevel(committed, nlohmann::json::parse(c.made), moved), c.near) << c.what;
    }
    int moved = 0;
    // Picks "a hundredth off" by position, so a case inserted above it breaks this check.
    ASSERT_TRUE(make_world::NearLevel(committed, nlohmann::json::parse(cases[1].made), moved));
    // 12.34 to 12.35, 5.5 to 5.49 and -8.0 to -8.01.
    EXPECT_EQ(moved, 3);
}

}  // namespace
