// How the store sets a damaged file aside: what it carries, how a kill or a full disk at that
// start leaves the folder, and the things that are not files where a store file belongs.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "tests/support/faulty_vfs.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_prefs.h"

namespace engine {
namespace {

using testing_support::FileBytes;

// DamagedStore walks the file in steps of this size and garbles one of them, so it has to equal
// the page size of the store's files for the damage to stay inside a single page.
constexpr size_t kPage = 4096;

// Replaces whatever the file held. The temporary stream is closed at the end of the statement, so
// the bytes are in the file before a caller opens a store on it.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::filesystem::path> MovedAside(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        if (item.path().filename().string().find(".damaged-") != std::string::npos)
            found.push_back(item.path());
    // A directory iterator gives names in no fixed order; sorting makes the result the same on
    // each run.
    std::sort(found.begin(), found.end());
    return found;
}

// Every name in the folder with a hash of its bytes (a folder hashes as empty).
std::vector<std::pair<std::string, size_t>> Listing(const std::filesystem::path& folder) {
    // Two equal listings mean that no file was added, removed, renamed or rewritten in between.
    // What lies inside a subfolder is not compared.
    std::vector<std::pair<std::string, size_t>> files;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        files.emplace_back(item.path().filename().string(),
                           std::hash<std::string>()(item.is_regular_file() ? FileBytes(item.path()) : ""));
    // Callers compare listings with ==, which would fail on the iteration order alone if the pairs
    // were left unsorted.
    std::sort(files.begin(), files.end());
    return files;
}

// A saved game of three game keys and 300 others, whose table spans many pages: one page, which
// holds none of the game keys, is garbled. The key "Key200" lies on it.
struct DamagedStore {
    // The whole database file as it was after closing, with the one garbled page already in it.
    // Tests write it to a place of their own and later compare the moved file with it.
    std::string bytes;
    std::string lostKey = "Key200";

    explicit DamagedStore(const std::filesystem::path& folder) {
        const std::filesystem::path file = folder / "source.db";
        {
            // The inner block ends the store's life before the file is read, so the bytes are
            // those of a closed store.
            PreferenceStore store;
            store.Open(file);
            store.SetInt("GameScore", 700);
            store.SetInt("CurrentLevelNumber", 3);
            store.SetString("ControlMode", "Whell");
            // The values alone take 300 * 40 = 12000 bytes, nearly three pages of 4096, so the
            // keys cannot all share a page with the game keys.
            for (int i = 0; i < 300; ++i)
                store.SetString("Key" + std::to_string(i), std::string(40, 'v'));
        }
        bytes = FileBytes(file);
        // The walk starts at the second page: the first holds SQLite's file header, and without
        // that nothing in the file could be read. The bound keeps the last step from running past
        // the end.
        for (size_t at = kPage; at + kPage <= bytes.size(); at += kPage) {
            const std::string_view page(bytes.data() + at, kPage);
            // The keys stop at Key299, so no other key contains the text Key200 and a match really
            // is the lost key.
            if (page.find(lostKey) != std::string_view::npos &&
                page.find("GameScore") == std::string_view::npos &&
                page.find("ControlMode") == std::string_view::npos) {
                // The pattern begins 7, 38, 69 and so on. A first byte of 7 is none of SQLite's
                // b-tree page types, so the page cannot pass for a valid one.
                for (size_t i = 0; i < kPage; ++i)
                    bytes[at + i] = static_cast<char>(i * 31 + 7);
                // Stopping at the first match leaves the other pages as the store wrote them.
                return;
            }
        }
        // A fatal assertion cannot be used in a constructor, so a layout without a suitable page
        // is recorded as a plain failure and the bytes stay undamaged.
        ADD_FAILURE() << "no page of other keys found";
    }
};

// Default settings apart from the known keys. The store names those of them that it could not
// carry over in its warning.
PreferenceStoreSettings Known(std::vector<std::string> keys) {
    PreferenceStoreSettings settings;
    settings.knownKeys = std::move(keys);
    return settings;
}

// The values must match those that DamagedStore and the kill test's source bytes were made with. A
// missing key would read as 0 or as empty text, so each comparison also proves that the key is
// there.
void ExpectGameKeys(PreferenceStore& store) {
    EXPECT_EQ(store.GetInt("GameScore"), 700);
    EXPECT_EQ(store.GetInt("CurrentLevelNumber"), 3);
    EXPECT_EQ(store.GetString("ControlMode"), "Whell");
}

// Starts each test with the damaged bytes already at mFile and no fault injected. Tests that need
// several starts from the same damage write mDamaged.bytes into folders of their own.
class DamagedFile : public ::testing::Test {
protected:
    void SetUp() override {
        FaultyVfs::Reset();
        WriteBytes(mFile, mDamaged.bytes);
    }
    // Runs also after a fatal assertion has left the test early, so a fault injected there cannot
    // reach the next test.
    void TearDown() override { FaultyVfs::Reset(); }

    TempFolder mFolder;
    // Members are built in the order of declaration: this one needs mFolder, and its file
    // source.db stays in the folder beside mFile.
    DamagedStore mDamaged{mFolder.Path()};
    std::filesystem::path mFile = mFolder.Path() / "saved_game.db";
    // Key200 lies on the garbled page and Absent was never stored. The two tell a lost key from
    // one that did not exist.
    const std::vector<std::string> mKnown = {"GameScore", "CurrentLevelNumber", "ControlMode", "Key200",
                                             "Absent"};
    LogCapture mLog;
};

TEST_F(DamagedFile, EveryKeyThatStillReadsIsCarriedAndTheLostOnesAreCounted) {
    PreferenceStore store(Known(mKnown));
    ASSERT_TRUE(store.Open(mFile));
    // The status is Fresh although values were carried, because the file now in place is a new
    // one.
    EXPECT_EQ(store.OpenStatus(), PrefsOpenStatus::Fresh);
    ExpectGameKeys(store);
    EXPECT_FALSE(store.HasKey("Key200"));
    EXPECT_FALSE(store.HasKey("Absent"));
    // Keys of other pages read by scans from either end and from starts past the bad page.
    EXPECT_TRUE(store.HasKey("Key0"));
    EXPECT_TRUE(store.HasKey("Key99"));
    const std::vector<LogEntry> lines = mLog.Entries();
    auto line = std::find_if(lines.begin(), lines.end(), [](const LogEntry& e) {
        return e.message.find("is damaged") != std::string::npos;
    });
    ASSERT_NE(line, lines.end());
    EXPECT_EQ(line->level, LogLevel::Warning);
    // The number is taken from the store and not written out, since how many keys shared the bad
    // page depends on how SQLite laid them out.
    EXPECT_NE(line->message.find("carrying the " + std::to_string(store.Entries().size()) +
                                 " keys that could still be read"),
              std::string::npos)
        << line->message;
    EXPECT_NE(line->message.find("lost (Key200"), std::string::npos) << "a known key on the bad page";
    EXPECT_EQ(line->message.find("Absent"), std::string::npos) << "an absent key is not lost";
    const std::vector<std::filesystem::path> aside = MovedAside(mFolder.Path());
    ASSERT_EQ(aside.size(), 1u);
    // Reading the surviving keys must not alter the old file, so the moved copy has to match byte
    // for byte.
    EXPECT_EQ(FileBytes(aside[0]), mDamaged.bytes);

    // The carried values are committed in the fresh store.
    store.Close();
    // A second store has nothing in memory, so what it shows can only come from the new file.
    PreferenceStore again;
    ASSERT_TRUE(again.Open(mFile));
    EXPECT_EQ(again.OpenStatus(), PrefsOpenStatus::Ok);
    ExpectGameKeys(again);
}

// The order being checked is that the old file is moved only once a fresh store could be written.
// On a full disk that never happens, so the session goes without saving and the work is left to
// the next start.
TEST_F(DamagedFile, AFullDiskLeavesTheOldFileInPlaceAndTheNextStartCarriesItsValues) {
    struct Case {
        const char* name;
        std::string bytes;
        bool valuesRead;
    };
    const Case cases[] = {
        {"not a database: nothing to read, and no room for a fresh store", std::string(5000, 'Z'), false},
        {"a garbled page: no room for the log's index", mDamaged.bytes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::filesystem::path file = folder.Path() / "saved_game.db";
        WriteBytes(file, c.bytes);
        {
            PreferenceStoreSettings settings = Known(mKnown);
            // Faults are injected through this SQLite file layer, so only a store opened with its
            // name meets them.
            settings.vfs = FaultyVfs::Name();
            FaultyVfs::SetDiskFull(true);
            PreferenceStore store(settings);
            EXPECT_FALSE(store.Open(file));
            EXPECT_EQ(store.OpenStatus(), PrefsOpenStatus::Unavailable);
            if (c.valuesRead)
                ExpectGameKeys(store);  // this session shows what still reads
            // Closing comes before the reset so that whatever the store does on closing still
            // meets the full disk.
            store.Close();
            FaultyVfs::Reset();
        }
        // SQLite may leave an empty log and its index: the file itself stays as it was.
        EXPECT_EQ(FileBytes(file), c.bytes);
        EXPECT_TRUE(MovedAside(folder.Path()).empty());
        // This is the next start, with room on the disk again: it finds the same damage and this
        // time completes the set-aside.
        PreferenceStore store(Known(mKnown));
        ASSERT_TRUE(store.Open(file));
        EXPECT_EQ(store.OpenStatus(), PrefsOpenStatus::Fresh);
        if (c.valuesRead)
            ExpectGameKeys(store);
    }
}

TEST_F(DamagedFile, AKillAtAnyStepOfTheSetAsideLosesNeitherTheOldFileNorTheCarriedValues) {
    int steps = 0;
    // Each round kills a child one step later, until a child gets through. With four steps, rounds
    // 1 to 4 die by the signal, round 5 exits normally, and steps ends at 4.
    for (int killAt = 1;; ++killAt) {
        SCOPED_TRACE("killed before step " + std::to_string(killAt));
        TempFolder folder;
        const std::filesystem::path file = folder.Path() / "saved_game.db";
        WriteBytes(file, mDamaged.bytes);
        WriteBytes(file.string() + "-wal", "");  // a log to move with it
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // From here on the child leaves only by a signal or by _exit, so the destructors and
            // test reporting inherited from the parent do not run twice.
            Log::SetConsoleEnabled(false);
            PreferenceStore store(Known(mKnown));
            int step = 0;
            // The count is raised before the comparison, so the first step is number 1. SIGKILL
            // cannot be caught, which leaves the folder exactly as the steps so far made it.
            store.SetBeforeFileStep([&] {
                if (++step == killAt)
                    raise(SIGKILL);
            });
            _exit(store.Open(file) ? 0 : 2);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFEXITED(status)) {
            // Exit code 2 means that Open failed without any kill, which is an error and not the
            // end of the steps.
            ASSERT_EQ(WEXITSTATUS(status), 0);
            break;  // past the last step
        }
        ASSERT_TRUE(WIFSIGNALED(status));
        ++steps;

        LogCapture log;
        // Wherever the kill fell, this start has to end in the same state as an undisturbed one.
        PreferenceStore store(Known(mKnown));
        ASSERT_TRUE(store.Open(file));
        EXPECT_EQ(store.OpenStatus(), PrefsOpenStatus::Fresh);
        ExpectGameKeys(store);
        bool kept = false;
        // The set-aside may have run in part twice and may have moved the log as well, so there
        // can be several moved files; one with all the old bytes is enough.
        for (const std::filesystem::path& aside : MovedAside(folder.Path()))
            kept = kept || FileBytes(aside) == mDamaged.bytes;
        EXPECT_TRUE(kept) << "the damaged file is kept aside";
        store.Close();
        PreferenceStore again;
        ASSERT_TRUE(again.Open(file));
        EXPECT_EQ(again.OpenStatus(), PrefsOpenStatus::Ok);
        ExpectGameKeys(again);
    }
    // Without a lower bound the test would pass with nothing killed if the hook were never called:
    // the first child would exit normally and steps would stay 0.
    EXPECT_GE(steps, 4) << "the fresh store's commit and the renames";
}

TEST(PreferenceStoreFolders, SomethingOtherThanAFileWhereAStoreFileBelongsIsMovedAsideAndSavingGoesOn) {
    // The empty suffix is the store file itself; the others are the names SQLite uses beside a
    // database for its log, the log's index and the rollback journal.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        SCOPED_TRACE(std::string("saved_game.db") + suffix);
        TempFolder folder;
        const std::filesystem::path file = folder.Path() / "saved_game.db";
        const bool ownFile = *suffix == '\0';
        // For the side files a real store is saved and closed first, so the test can also show
        // that moving the folder away does not cost the saved value.
        if (!ownFile) {
            PreferenceStore store;
            ASSERT_TRUE(store.Open(file));
            store.SetInt("GameScore", 700);
        }
        const std::filesystem::path blocked = file.string() + suffix;
        std::filesystem::create_directory(blocked);
        // The file inside makes the folder non-empty, and finding it later shows that the folder
        // was moved whole and not emptied or replaced.
        WriteBytes(blocked / "inside", "kept");
        LogCapture log;
        PreferenceStore store;
        ASSERT_TRUE(store.Open(file)) << "a session that saves";
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_TRUE(log.Contains(LogLevel::Warning, blocked.string() + " is not a file"));
        // When the folder stood in place of the store file there was nothing saved to read, so the
        // key is absent and gives 0.
        EXPECT_EQ(store.GetInt("GameScore"), ownFile ? 0 : 700);
        const std::vector<std::filesystem::path> aside = MovedAside(folder.Path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(FileBytes(aside[0] / "inside"), "kept");
        EXPECT_NE(aside[0].filename().string().find(blocked.filename().string()), std::string::npos);
        store.SetInt("GameScore", 800);
        // Opening the same file again stands for the next session; 800 must come back from disk,
        // and nothing is left to move aside.
        ASSERT_TRUE(store.Open(file));
        EXPECT_EQ(store.GetInt("GameScore"), 800);
        EXPECT_EQ(store.OpenStatus(), PrefsOpenStatus::Ok) << "the next session passes";
    }
}

// A store killed with its last commits in the log and its index removed, as a copy to a read-only
// medium or a cleaner can leave it.
class LogWithoutIndex : public ::testing::Test {
protected:
    void SetUp() override {
        FaultyVfs::Reset();
        // The work is done in a child because a store that closes in an orderly way would let
        // SQLite fold the log into the file and delete it. Only a kill leaves the values in the
        // log.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PreferenceStore store;
            if (!store.Open(mFile))
                _exit(2);
            store.SetInt("GameScore", 700);
            store.SetString("ControlMode", "Whell");
            // Waits until both values are written, so the kill below cannot come before them.
            store.Flush();
            raise(SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        std::filesystem::remove(mFile.string() + "-shm");
        // The header of an SQLite log takes 32 bytes, so anything longer holds at least part of a
        // page written by a commit.
        ASSERT_GT(std::filesystem::file_size(mFile.string() + "-wal"), 32u) << "the values are in the log";
    }
    void TearDown() override {
        FaultyVfs::Reset();
        // Without write permission on the folder its files could not be deleted, so the mode is
        // restored before mFolder is destroyed.
        chmod(mFolder.Path().c_str(), 0755);
    }

    TempFolder mFolder;
    std::filesystem::path mFile = mFolder.Path() / "saved_game.db";
};

TEST_F(LogWithoutIndex, AReadOnlyFolderShowsTheValuesOfTheLogAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<bool()> inject;  // false: cannot be provoked here, skipped
    };
    const Case cases[] = {
        {"read-only folder (injected)",
         [&] {
             FaultyVfs::SetReadOnlyFolder({mFile.string()});
             // The superuser may write whatever the mode says, so the case reports that it cannot
             // be set up there. The injected case above still covers such a run.
             return true;
         }},
        {"folder of mode 0555", [&] { return geteuid() != 0 && chmod(mFolder.Path().c_str(), 0555) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.inject()) {
            std::printf("skipped '%s': file modes do not bind the superuser\n", c.name);
            continue;
        }
        // Both cases work on the same folder, so the second also depends on the first having
        // changed nothing.
        const auto before = Listing(mFolder.Path());
        LogCapture log;
        PreferenceStoreSettings settings;
        settings.vfs = FaultyVfs::Name();
        PreferenceStore store(settings);
        // Open reports whether the session can save, not whether values were found: it fails here,
        // yet the getters below give what the log holds.
        EXPECT_FALSE(store.Open(mFile));
        EXPECT_EQ(store.OpenStatus(), PrefsOpenStatus::Unavailable);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "(its values were read)"));
        EXPECT_EQ(store.GetInt("GameScore"), 700);
        EXPECT_EQ(store.GetString("ControlMode"), "Whell");
        store.Close();
        // Compared after Close, so a file made or removed while closing would show up too.
        EXPECT_EQ(Listing(mFolder.Path()), before);
        FaultyVfs::Reset();
        chmod(mFolder.Path().c_str(), 0755);
    }
}

TEST_F(LogWithoutIndex, AReadOnlyOpenReadsTheLogWithoutMakingItsIndex) {
    const auto before = Listing(mFolder.Path());
    PreferenceStore store;
    std::string error;
    ASSERT_TRUE(store.OpenReadOnly(mFile, error)) << error;
    EXPECT_EQ(store.GetInt("GameScore"), 700);
    // Taken while the store is still open, so an index that is made and deleted again on closing
    // would not go unnoticed.
    EXPECT_EQ(Listing(mFolder.Path()), before) << "no index made beside the file";
}

TEST(PreferenceStoreMessages, AFailedStartNamesItsOwnReason) {
    struct Case {
        const char* name;
        // The second parameter lets a case leave a connection open for as long as the store is
        // tried; the test closes it afterwards.
        std::function<void(const std::filesystem::path&, sqlite3*&)> inject;
        const char* says;
        const char* mustNot;
    };
    const Case cases[] = {
        {"read-only file", [](const auto& file, sqlite3*&) { FaultyVfs::SetReadOnly({file.string()}); },
         "allows reading only", "not an error"},
        {"held by another writer",
         [](const auto& file, sqlite3*& other) {
             sqlite3_open(file.c_str(), &other);
             // Takes the write lock at once and holds it, as no commit follows, while reading
             // stays possible for others.
             sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
         },
         "test write: database is locked", "rollback"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaultyVfs::Reset();
        TempFolder folder;
        const std::filesystem::path file = folder.Path() / "saved_game.db";
        {
            PreferenceStore store;
            ASSERT_TRUE(store.Open(file));
            store.SetInt("GameScore", 700);
        }
        sqlite3* other = nullptr;
        c.inject(file, other);
        LogCapture log;
        PreferenceStoreSettings settings;
        settings.vfs = FaultyVfs::Name();
        // With no waiting time the locked case fails at once instead of after the store's usual
        // patience.
        settings.busyTimeoutMs = 0;
        PreferenceStore store(settings);
        EXPECT_FALSE(store.Open(file));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.says));
        EXPECT_FALSE(log.Contains(c.mustNot));
        EXPECT_EQ(store.GetInt("GameScore"), 700);
        // Closing a null connection does nothing, so the case that opens none needs no check.
        sqlite3_close(other);
        FaultyVfs::Reset();
    }
}

TEST(PreferenceStoreLock, ASecondGameOnTheFolderIsToldAndPlaysFromMemory) {
    TempFolder folder;
    const std::filesystem::path file = folder.Path() / "saved_game.db";
    PreferenceStoreSettings locking;
    locking.lockFolder = true;
    PreferenceStore first(locking);
    ASSERT_TRUE(first.Open(file));
    first.SetInt("GameScore", 700);
    // The second store reads the file itself, so the value has to be written before that store
    // opens.
    first.Flush();

    LogCapture log;
    // Both stores live in one process, so the lock has to hold between two opens of the same
    // process as well.
    PreferenceStore second(locking);
    EXPECT_FALSE(second.Open(file));
    EXPECT_EQ(second.OpenStatus(), PrefsOpenStatus::Unavailable);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "another game is using the folder"));
    EXPECT_EQ(second.GetInt("GameScore"), 700) << "it shows the saved game";
    second.SetInt("GameScore", 5);
    first.SetInt("CurrentLevelNumber", 3);
    first.Close();
    // The second store closes last: had it saved its 5 on closing, that would have replaced the
    // 700 expected below.
    second.Close();

    PreferenceStore after(locking);
    ASSERT_TRUE(after.Open(file)) << "the lock goes with the first game";
    EXPECT_EQ(after.GetInt("GameScore"), 700) << "the second game's play was not saved";
    EXPECT_EQ(after.GetInt("CurrentLevelNumber"), 3);
}

}  // namespace
}  // namespace engine
