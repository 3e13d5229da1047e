// The command line's answers to mistakes: every one ends with a non-zero exit and a message that
// says what was wrong, and a read command changes nothing on disk.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "tests/support/file_bytes.h"
#include "tests/support/game_command.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_prefs.h"

namespace {

// Runs the game's binary as a separate process through the shell and judges it by its exit status
// and the text it prints. Binary and RunOffroad build the command line for most tests, and each
// test works in its own temporary folder, so one test's save cannot leak into another. Where the
// disk must stay untouched, Listing takes a snapshot before and after the command and the two are
// compared whole. The test of a relocated binary builds its own command, because it also has to
// control the working directory and the environment.
std::string Binary() {
    return testing_support::GameCommand();
}

// The arguments go into the shell command as they stand, so callers quote paths and empty values
// themselves. With --data-dir '' the program receives an empty argument; without the quotes it
// would receive none, which is a different mistake.
int RunOffroad(const std::string& arguments, std::string& output) {
    return testing_support::RunCommand(Binary() + " " + arguments, output);
}

// Every file under a folder with its bytes, to prove nothing changed.
std::vector<std::pair<std::string, std::string>> Listing(const std::filesystem::path& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        if (item.is_directory()) {
            // Folders are recorded too, with a trailing slash and no bytes, so even a new empty
            // folder makes two listings differ.
            files.emplace_back(item.path().string() + "/", "");
            continue;
        }
        files.emplace_back(item.path().string(), testing_support::FileBytes(item.path()));
    }
    // Directory iteration has no guaranteed order; sorting lets two listings be compared with ==.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(CommandLine, MistakesEndWithANonZeroExitAndSayWhat) {
    engine::TempFolder folder;
    // The quotes are part of the string. The shell joins a quoted folder followed by
    // /missing/run.wav into one word, while expected messages use the bare path because the shell
    // strips the quotes.
    const std::string dir = "'" + folder.Path().string() + "'";
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"--headless --frames 10 --data-dir " + dir + " --click Start", "is not NAME@SECONDS"},
        {"--headless --frames 10 --data-dir " + dir + " --click Start@soon", "is not a time of 0 or more"},
        {"--headless --frames 10 --data-dir ''", "--data-dir needs a folder name"},
        {"prefs list --data-dir ''", "--data-dir needs a folder name"},
        {"prefs get GameScore --data-dir ''", "--data-dir needs a folder name"},
        {"--headless --frames 10 --data-dir " + dir + " --export-canvas " + dir,
         "--export-canvas " + folder.Path().string() + ": not written, the active scene has no"},
        // A time is plain decimal digits; a size is digits, 'x', digits.
        {"--headless --frames 10 --data-dir " + dir + " --click LevelSelect@0x1",
         "is not a time of 0 or more"},
        {"--headless --frames 10 --data-dir " + dir + " --click 'LevelSelect@ 1'",
         "is not a time of 0 or more"},
        {"--headless --frames 10 --data-dir " + dir + " --click LevelSelect@1e3",
         "is not a time of 0 or more"},
        {"--window ' 1280x720' --frames 1 --data-dir " + dir, "is not WxH"},
        {"--window 1280x720x --frames 1 --data-dir " + dir, "is not WxH"},
        {"--window 0640x480 --frames 1 --data-dir " + dir, "is not WxH"},
        // A bound a person can read, not the largest double.
        {"--headless --frames -1 --data-dir " + dir, "not in range 0 to 2147483647"},
        // An empty value is never taken as absent.
        {"--headless --frames 10 --data-dir " + dir + " --record-audio ''", "--record-audio needs a value"},
        {"--headless --frames 10 --data-dir " + dir + " --export-canvas ''", "--export-canvas needs a value"},
        {"levels check --content-dir ''", "--content-dir needs a value"},
        {"--frames 1 --data-dir " + dir + " --window ''", "--window needs a value"},
        // A recording that cannot be written fails the run, as a failed export does.
        {"--headless --frames 10 --data-dir " + dir + " --record-audio " + dir + "/missing/run.wav",
         "the run's sound could not be written"},
    };
    // The checks in this loop are EXPECTs, so one failing case does not hide the later ones, and
    // the trace names the arguments that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string output;
        EXPECT_NE(RunOffroad(c.arguments, output), 0) << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
}

TEST(CommandLine, PrefsReadsChangeNothingOnDisk) {
    engine::TempFolder folder;
    // The save folder is only named here, not created, so the existence check below can tell
    // whether a read made it.
    const std::filesystem::path dataDir = folder.Path() / "save";
    const std::string dir = "'" + dataDir.string() + "'";
    std::string output;
    // No saved game yet: an error, and no folder made.
    EXPECT_NE(RunOffroad("prefs list --data-dir " + dir, output), 0);
    EXPECT_NE(output.find("cannot read"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(dataDir));

    {
        // The value must have reached the disk by the end of this block, because the commands that
        // follow read it from another process.
        engine::PreferenceStore store;
        ASSERT_TRUE(store.Open(engine::PrefsFileIn(dataDir)));
        store.SetInt("GameScore", 700);
    }
    // The listing covers the parent of the save folder, so a file left beside it would be noticed
    // as well.
    auto before = Listing(folder.Path());
    ASSERT_EQ(RunOffroad("prefs list --data-dir " + dir, output), 0) << output;
    EXPECT_EQ(output, "GameScore int 700\n");
    ASSERT_EQ(RunOffroad("prefs get GameScore --data-dir " + dir, output), 0) << output;
    EXPECT_EQ(output, "700\n");
    EXPECT_EQ(Listing(folder.Path()), before);

    // A damaged store is reported and left where it is for the game to deal with.
    std::ofstream(engine::PrefsFileIn(dataDir), std::ios::binary | std::ios::trunc) << std::string(5000, 'Z');
    // The damage above changed the file on purpose, so a new snapshot is needed. Renaming,
    // repairing or deleting the damaged file would make the last comparison fail.
    before = Listing(folder.Path());
    EXPECT_NE(RunOffroad("prefs list --data-dir " + dir, output), 0);
    EXPECT_NE(output.find("cannot read"), std::string::npos) << output;
    EXPECT_EQ(Listing(folder.Path()), before);
}

TEST(CommandLine, ABinaryWithoutItsContentSaysOnceWhereItLooked) {
    engine::TempFolder folder;
    const std::filesystem::path binary = folder.Path() / "bin" / "offroad";
    std::filesystem::create_directories(binary.parent_path());
    std::filesystem::copy_file(OFFROAD_BINARY, binary);
    std::string output;
    // Changing folder and unsetting OFFROAD_CONTENT keep the caller's working directory and
    // environment from supplying a content folder.
    testing_support::RunCommand("cd '" + folder.Path().string() + "' && env -u OFFROAD_CONTENT " +
                                    testing_support::GameCommand(binary.string()) +
                                    " --headless --frames 5 --data-dir '" +
                                    (folder.Path() / "save").string() + "'",
                                output);
    size_t count = 0;
    // Each search resumes one character after the last hit, so a repeated message counts as 2 and
    // a missing one as 0; both fail.
    for (size_t at = output.find("no content folder found"); at != std::string::npos;
         at = output.find("no content folder found", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << output;
    EXPECT_NE(output.find((folder.Path() / "bin" / "content").string()), std::string::npos) << output;
}

TEST(CommandLine, AFailedCanvasExportNamesThePathAndTheReason) {
    engine::TempFolder folder;
    const std::string dir = "'" + folder.Path().string() + "'";
    // The folder "missing" is never created. A level is played first, so the export fails over the
    // path and not for want of a ground to export.
    const std::filesystem::path target = folder.Path() / "missing" / "ground.png";
    std::string output;
    EXPECT_NE(RunOffroad("--headless --autopilot --levels 1 --data-dir " + dir + " --export-canvas '" +
                             target.string() + "'",
                         output),
              0);
    EXPECT_NE(output.find("--export-canvas: could not write " + target.string() + ": the folder " +
                          target.parent_path().string() + " does not exist"),
              std::string::npos)
        << output;
}

}  // namespace
