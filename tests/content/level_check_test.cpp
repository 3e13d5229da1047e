/*
 * Checks when a repeated level load may reuse the terrain already decoded and when it must read
 * the files afresh. The test copies a real layout and its heightmap into a temporary folder, where
 * it can rewrite them, and loads the same path four times: twice untouched, then after an edited
 * layout, then after a swapped heightmap. Each step builds on the one before, so their order
 * matters.
 */
#include "content/level_check.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "content/content_paths.h"
#include "tests/support/temp_prefs.h"

namespace {

// Binary mode here and in the writes below keeps line endings as they are, so the copy holds the
// same bytes as the source.
std::string ReadText(const std::filesystem::path& file) {
    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

}  // namespace

TEST(LevelCheck, ALoadAgainOfTheSameBytesIsTheLevelKeptAndAChangedFileIsReadAfresh) {
    engine::TempFolder folder;
    const std::filesystem::path content = folder.Path();
    std::filesystem::create_directories(content / "levels");
    std::filesystem::create_directories(content / "terrain");
    const std::filesystem::path file = content / "levels" / "level_02.json";
    const std::string text = ReadText(content::ContentDir() / "levels" / "level_02.json");
    std::ofstream(file, std::ios::binary) << text;
    std::filesystem::copy_file(content::ContentDir() / "terrain" / "quarry.png",
                               content / "terrain" / "quarry.png");

    std::vector<std::string> problems;
    std::optional<content::LoadedLevel> first = content::LoadLevel(file, content, problems);
    ASSERT_TRUE(first) << problems.front();
    std::optional<content::LoadedLevel> again = content::LoadLevel(file, content, problems);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->terrain, first->terrain) << "decoded and checked once";
    EXPECT_EQ(again->layout.obstacles.size(), first->layout.obstacles.size());

    // The same size, another name: the layout is parsed again.
    std::string renamed = text;
    // Both quoted names take 8 characters, so the file keeps its length and a comparison of sizes
    // alone would miss the edit. Without that name in the text, replace would throw.
    renamed.replace(renamed.find("\"Quarry\""), 8, "\"Quarrx\"");
    std::ofstream(file, std::ios::binary) << renamed;
    std::optional<content::LoadedLevel> edited = content::LoadLevel(file, content, problems);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->layout.name, "Quarrx");
    EXPECT_NE(edited->terrain, first->terrain);

    // Another terrain under the same name: decoded and checked again, and the starts no longer lie
    // on it.
    std::filesystem::copy_file(content::ContentDir() / "terrain" / "dunes.png",
                               content / "terrain" / "quarry.png",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_FALSE(content::LoadLevel(file, content, problems));
    EXPECT_FALSE(problems.empty());
}
