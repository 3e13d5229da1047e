/*
 * Runs the level check over a temporary copy of the content, first as built and then with one file
 * spoiled at a time, matching the exit code and the text it prints. The fixture makes the copy,
 * its helpers rewrite a level or a heightmap in it, and Check runs the command in process on the
 * folder. The last test goes through a shell instead: it moves the game binary and its content
 * elsewhere and starts it there.
 */
#include "app/levels_command.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "content/content_paths.h"
#include "content/heightmap.h"
#include "engine/graphics/png.h"
#include "engine/graphics/texture2d.h"
#include "tests/support/game_command.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_prefs.h"

namespace {

namespace fs = std::filesystem;

/// A copy of the build's levels and heightmaps that a case may spoil.
class LevelsCheck : public ::testing::Test {
public:
    void SetUp() override {
        for (const char* folder : {"levels", "terrain"}) {
            fs::copy(content::ContentDir() / folder, mDir.Path() / folder, fs::copy_options::recursive);
        }
    }
    int Check(std::string& output) {
        std::ostringstream out;
        // The app:: is needed: inside the fixture, plain LevelsCheck names the fixture class
        // itself.
        const int code = app::LevelsCheck(mDir.Path(), out);
        output = out.str();
        return code;
    }
    void EditLevel(const char* file, const std::function<void(nlohmann::json&)>& edit) {
        const fs::path path = mDir.Path() / "levels" / file;
        // The reading stream is a temporary, closed at the end of this statement, before the same
        // path is opened for writing below.
        nlohmann::json level = nlohmann::json::parse(std::ifstream(path));
        edit(level);
        // This temporary closes and flushes at the semicolon, so the next Check reads a complete
        // file.
        std::ofstream(path) << level.dump(1);
    }
    // Replaces the whole file at a path relative to the temporary folder; binary mode keeps the
    // PNG bytes unchanged.
    void WriteBytes(const fs::path& relative, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(mDir.Path() / relative, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Public because the spoil functions reach it through a LevelsCheck&, which protected access
    // from the derived test classes would not allow.
    engine::TempFolder mDir;
};

}  // namespace

TEST_F(LevelsCheck, TheShippedLevelsPass) {
    std::string output;
    EXPECT_EQ(Check(output), 0) << output;
    // The count is part of the expected text, so adding or removing a level means changing it
    // here.
    EXPECT_NE(output.find("10 level files and their heightmaps in"), std::string::npos) << output;
}

TEST_F(LevelsCheck, EachBrokenFileIsNamedWithItsField) {
    // The expected text is looked up as a substring, so a case still passes when its spoiled file
    // draws further complaints.
    struct Case {
        const char* what;
        std::function<void(LevelsCheck&)> spoil;
        const char* expected;
    };
    const Case cases[] = {
        {"missing heightmap", [](LevelsCheck& t) { fs::remove(t.mDir.Path() / "terrain" / "quarry.png"); },
         "level file 'level_02.json': field 'terrain.heightmap' heightmap 'quarry.png': does not exist"},
        {"start under the terrain",
         [](LevelsCheck& t) {
             t.EditLevel("level_03.json", [](nlohmann::json& d) {
                 // Lowered from its own value rather than set to a fixed height, so the case does
                 // not depend on how high the ground is there. The expected text stops at "lies"
                 // and leaves the depth open.
                 d["starts"][0]["position"][1] = d["starts"][0]["position"][1].get<double>() - 5.0;
             });
         },
         "level file 'level_03.json': field 'starts[0].position' lies"},
        {"checkpoint outside the map",
         [](LevelsCheck& t) {
             t.EditLevel("level_04.json", [](nlohmann::json& d) { d["starts"][2]["route"][1][0] = 600.0; });
         },
         "level file 'level_04.json': field 'starts[2].route[1]' lies outside the map"},
        {"heightmap of eight bits",
         [](LevelsCheck& t) {
             auto picture = engine::Texture2D::Create(257, 257);
             t.WriteBytes("terrain/dunes.png", engine::Png::Encode(*picture));
         },
         "level file 'level_05.json': field 'terrain.heightmap' heightmap 'dunes.png': must be a 16-bit "
         "greyscale"},
        {"heightmap of the wrong size",
         [](LevelsCheck& t) {
             content::Heightmap map;
             // The sample count matches the 100x100 size, so the picture itself is well formed and
             // its size is what gets refused.
             map.width = map.depth = 100;
             map.samples.assign(100 * 100, 1000);
             t.WriteBytes("terrain/swamp.png", content::EncodeHeightmap(map));
         },
         "level file 'level_07.json': field 'terrain.heightmap' heightmap 'swamp.png': has 100x100 samples"},
        {"side slope across a leg",
         [](LevelsCheck& t) {
             // A 256 m map, flat but for a bank rising 20 degrees along x between x = 40 and 80;
             // the ten starts drive onto the bank (a climb it allows) and then along it.
             const float rise = std::tan(glm::radians(20.0f));
             content::Heightmap map;
             map.width = map.depth = 33;
             for (int z = 0; z < 33; ++z) {
                 for (int x = 0; x < 33; ++x) {
                     // Column x stands at -128 + 8x metres, so the bank starts on column 21 (40 m)
                     // and ends on column 26 (80 m). It tops out at 0.364 * 40, about 14.56 m,
                     // which stays under the 16 m range.
                     const float height = rise * std::clamp(-128.0f + 8.0f * x - 40.0f, 0.0f, 40.0f);
                     // The divisor 16 must match the terrain height range written into the level
                     // below; 14.56 m is stored as about 59632.
                     map.samples.push_back(
                         static_cast<std::uint16_t>(std::lround(height / 16.0f * 65535.0f)));
                 }
             }
             t.WriteBytes("terrain/swamp.png", content::EncodeHeightmap(map));
             t.EditLevel("level_07.json", [rise](nlohmann::json& d) {
                 // At x = 60 the ground is 20 m up the bank, about 7.28 m high; the points there
                 // sit 2 m above it, like the first route point over the flat.
                 const double bank = 2.0 + rise * 20.0;
                 d["terrain"]["size"] = {256, 256};
                 d["terrain"]["height"] = {0, 16};
                 // An explicit empty array, since assigning {} would store null.
                 d["obstacles"] = nlohmann::json::array();
                 // The leg to route[1] runs along x, straight up the bank, so its tilt lies along
                 // the line. The leg to route[2] runs along z at x = 60, so the full 20 degrees
                 // lie across it, and that is the point the message must name.
                 const nlohmann::json start = {{"position", {0, 0.5, -80}},
                                               {"rotation", {0, 0, 0}},
                                               {"route", {{0, 2, -40}, {60, bank, -40}, {60, bank, 60}}},
                                               {"adToken", {0, 1, -60}}};
                 d["starts"] = nlohmann::json::array();
                 for (int i = 0; i < 10; ++i) {
                     d["starts"].push_back(start);
                 }
             });
         },
         "level file 'level_07.json': field 'starts[0].route[2]' is reached over ground tilted 20.0° across "
         "the "
         "line"},
        {"two scenes on one heightmap",
         [](LevelsCheck& t) {
             // The edit is in level_09, but the complaint is expected under level_10, the later of
             // the two files sharing the picture.
             t.EditLevel("level_09.json",
                         [](nlohmann::json& d) { d["terrain"]["heightmap"] = "terrain/snowfield.png"; });
         },
         "level file 'level_10.json': field 'terrain.heightmap' is the heightmap of 'level_09.json' too"},
    };
    for (const Case& c : cases) {
        // A fresh copy for every case.
        fs::remove_all(mDir.Path() / "levels");
        // Both folders must be gone before SetUp runs again, because fs::copy without an overwrite
        // option throws on a file that already exists.
        fs::remove_all(mDir.Path() / "terrain");
        SetUp();
        c.spoil(*this);
        std::string output;
        EXPECT_EQ(Check(output), 1) << c.what;
        EXPECT_NE(output.find(c.expected), std::string::npos) << c.what << ":\n" << output;
    }
}

TEST(MovedBuild, FindsItsContentBesideTheExecutable) {
    // The executable and the content folder the build puts beside it, moved somewhere else.
    engine::TempFolder moved;
    const fs::path binary = OFFROAD_BINARY;
    fs::copy_file(binary, moved.Path() / "offroad");
    fs::permissions(moved.Path() / "offroad", fs::perms::owner_exec, fs::perm_options::add);
    fs::copy(binary.parent_path() / "content", moved.Path() / "content", fs::copy_options::recursive);
    std::string output;
    // Starting from / with OFFROAD_CONTENT unset keeps the working directory and the caller's
    // environment from pointing the game at another content folder.
    const std::string run =
        "cd / && env -u OFFROAD_CONTENT " + testing_support::GameCommand((moved.Path() / "offroad").string());
    EXPECT_EQ(testing_support::RunCommand(run + " levels check", output), 0) << output;
    // The moved path in the output shows that the copy was checked, not the content in the build
    // folder.
    EXPECT_NE(output.find((moved.Path() / "content").string()), std::string::npos) << output;
    engine::TempFolder save;
    EXPECT_EQ(
        testing_support::RunCommand(
            run + " --headless --autopilot --levels 1 --data-dir '" + save.Path().string() + "'", output),
        0)
        << output;
    // Beyond the exit code, the played level must not have reported an unreadable file in either
    // wording.
    EXPECT_EQ(output.find("could not be read"), std::string::npos) << output;
    EXPECT_EQ(output.find("cannot be read"), std::string::npos) << output;
}
