// The reader of outside files: only a regular file within its bound is read, and something else at
// the path (a FIFO above all, which would block the start for ever) is refused at once by every
// reader that goes through it.

#include "engine/data/file_bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "content/heightmap.h"
#include "engine/audio/audio_file.h"
#include "engine/data/json_file.h"
#include "engine/graphics/png.h"
#include "engine/log/log.h"
#include "tests/support/temp_prefs.h"

namespace engine {
namespace {

TEST(ReadRegularFile, OnlyARegularFileWithinItsBoundIsRead) {
    TempFolder folder;
    const std::filesystem::path file = folder.Path() / "file";
    // The temporary stream closes at the end of this statement, so all 12 bytes are in the file
    // before the first read.
    std::ofstream(file, std::ios::binary) << "twelve bytes";
    std::filesystem::create_directory(folder.Path() / "folder");
    ASSERT_EQ(mkfifo((folder.Path() / "fifo").c_str(), 0600), 0);
    struct Case {
        std::filesystem::path path;
        std::uintmax_t bound;
        const char* error;  // null: read
    };
    // The bound is inclusive: 12 bytes pass at 12 and fail at 11. The last path goes through a
    // regular file as though it were a folder, so the system's own reason appears in brackets.
    const Case cases[] = {
        {file, 12, nullptr},
        {file, 11, "is 12 bytes, more than the 11 allowed"},
        {folder.Path() / "absent", 100, "does not exist"},
        {folder.Path() / "folder", 100, "is a folder, not a file"},
        {folder.Path() / "fifo", 100, "is not a regular file"},
        {"/dev/null", 100, "is not a regular file"},
        {file / "below", 100, "cannot be read (Not a directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        // Filled beforehand, so that a refusal has to empty the buffer and not merely leave it
        // alone.
        std::string bytes = "left over";
        std::string error;
        EXPECT_EQ(ReadRegularFile(c.path, c.bound, bytes, error), c.error == nullptr);
        EXPECT_EQ(bytes, c.error == nullptr ? "twelve bytes" : "");
        if (c.error != nullptr) {
            EXPECT_EQ(error, c.error);
        }
    }
}

TEST(ReadRegularFile, EveryReaderOfOutsideFilesRefusesAFifoAtOnce) {
    TempFolder folder;
    const std::filesystem::path fifo = folder.Path() / "fifo";
    // Without the FIFO the readers would fail for another reason, so the test ends here if it
    // cannot be made.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Png::Load hands back only a pointer, so its reason is taken from the log, and the capture
    // has to exist before that case runs.
    LogCapture log;
    struct Case {
        const char* reader;
        std::function<std::string()> read;  // the error it gives
    };
    const Case cases[] = {
        {"picture",
         [&] {
             EXPECT_EQ(Png::Load(fifo.string()), nullptr);
             // With nothing logged this gives an empty string, which fails the search below, where
             // back() on no entries would be undefined.
             return log.Entries().empty() ? std::string() : log.Entries().back().message;
         }},
        {"settings",
         [&] {
             nlohmann::json doc;
             JsonError error;
             EXPECT_FALSE(ReadJsonFile(fifo, doc, error));
             return error.Text();
         }},
        {"sound",
         [&] {
             std::string error;
             EXPECT_EQ(LoadAudioFile(fifo, "fifo", error), nullptr);
             return error;
         }},
        {"heightmap",
         [&] {
             std::string error;
             EXPECT_FALSE(content::LoadHeightmap(fifo, error));
             return error;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        // The call also runs the reader's own check that nothing was loaded. Only a part of the
        // message is searched for, so a reader may put its own words around the reason.
        EXPECT_NE(c.read().find("is not a regular file"), std::string::npos);
    }
}

}  // namespace
}  // namespace engine
