// How the store meets a file it cannot use now, one it can never write, a bad row, a value of the
// wrong type and a batch of writes.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "tests/support/faulty_vfs.h"
#include "tests/support/file_commits.h"
#include "tests/support/temp_prefs.h"

namespace engine {
namespace {

// A file that is missing or cannot be opened gives an empty string, not an error, so file modes
// must be restored before contents are compared.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Looks only at the folder's direct entries and goes by the name mark of a file set aside as
// damaged.
int MovedAsideCount(const std::filesystem::path& folder) {
    int count = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        count += item.path().filename().string().find(".damaged-") != std::string::npos ? 1 : 0;
    return count;
}

// Routes the store's file access through the test's fault-injecting layer. Faults are set by
// static calls, so they can be switched on and off while a store is open.
PreferenceStoreSettings Faulty() {
    PreferenceStoreSettings settings;
    settings.vfs = FaultyVfs::Name();
    settings.busyTimeoutMs = 0;
    return settings;
}

// A saved game with some progress, closed as the game leaves it.
class SavedFile : public ::testing::Test {
protected:
    // The store is local, so it is closed by the end of SetUp and each test starts with a file
    // nobody holds open.
    void SetUp() override {
        FaultyVfs::Reset();
        PreferenceStore store;
        ASSERT_TRUE(store.Open(mFile));
        store.SetInt("GameScore", 700);
        store.SetInt("CurrentLevelNumber", 3);
        store.SetString("ControlMode", "Whell");
    }
    // Runs even when a failed ASSERT left the test early, so neither a fault nor a changed file
    // mode outlasts it.
    void TearDown() override {
        FaultyVfs::Reset();
        chmod(mFile.c_str(), 0644);
    }
    // The expected values are those written in SetUp; a test that changes them on disk has to put
    // them back before calling this again.
    void ExpectProgress(PreferenceStore& store) {
        EXPECT_EQ(store.GetInt("GameScore"), 700);
        EXPECT_EQ(store.GetInt("CurrentLevelNumber"), 3);
        EXPECT_EQ(store.GetString("ControlMode"), "Whell");
    }

    // The folder is declared before the path because members are initialized in this order and the
    // path is made from it.
    TempFolder mFolder;
    std::filesystem::path mFile = mFolder.Path() / "saved_game.db";
    LogCapture mLog;
};

// Each case injects one failure, opens the store under it, then lifts the failure and opens again.
// The file must come through byte for byte the same.
TEST_F(SavedFile, APassingFailureAtStartUpKeepsTheFileAndTheNextStartUsesItAgain) {
    struct Case {
        const char* name;
        std::function<bool()> inject;  // false: cannot be provoked here, skipped
        bool valuesRead;               // the file's values are shown in this session
    };
    // The superuser passes file mode checks, so for root the mode cases return false before chmod
    // is even called.
    const bool root = geteuid() == 0;
    const std::string file = mFile.string();
    const Case cases[] = {
        {"full disk",
         [] {
             FaultyVfs::SetDiskFull(true);
             return true;
         },
         true},
        {"read-only file",
         [&] {
             FaultyVfs::SetReadOnly({file});
             return true;
         },
         true},
        {"refused open",
         [&] {
             FaultyVfs::SetRefused({file});
             return true;
         },
         false},
        // The same with real file modes, where the user is not the superuser (who ignores them).
        {"mode 0444", [&] { return !root && chmod(file.c_str(), 0444) == 0; }, true},
        {"mode 0000", [&] { return !root && chmod(file.c_str(), 0) == 0; }, false},
    };
    const std::string before = ReadBytes(mFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.inject()) {
            std::printf("skipped '%s': file modes do not bind the superuser\n", c.name);
            continue;
        }
        mLog.Clear();
        PreferenceStore store(Faulty());
        // Open reports failure, yet the store stays usable in memory, which the calls below rely
        // on.
        EXPECT_FALSE(store.Open(mFile));
        EXPECT_EQ(store.OpenStatus(), PrefsOpenStatus::Unavailable);
        EXPECT_FALSE(store.IsPersistent());
        EXPECT_TRUE(mLog.Contains(LogLevel::Warning, "cannot be used now"));
        EXPECT_TRUE(mLog.Contains(LogLevel::Warning, "the file is left as it is"));
        EXPECT_FALSE(mLog.Contains("damaged")) << "a passing failure is not damage";
        // Where the file can be read but not written, its values still show; where it cannot be
        // opened at all, there is nothing to show.
        if (c.valuesRead) {
            ExpectProgress(store);
        }
        store.SetInt("GameScore", 1);  // this session plays on in memory
        EXPECT_EQ(store.GetInt("GameScore"), 1);
        store.Close();

        // Faults and modes are undone before the bytes are read, as mode 0000 would otherwise make
        // the file look empty.
        FaultyVfs::Reset();
        chmod(mFile.c_str(), 0644);
        EXPECT_EQ(MovedAsideCount(mFolder.Path()), 0);
        EXPECT_EQ(ReadBytes(mFile), before);
        ASSERT_TRUE(store.Open(mFile)) << "space or permission came back";
        // Finding 700 again shows that the 1 set during the failed session stayed in memory and
        // did not reach the file later.
        ExpectProgress(store);
    }
}

TEST_F(SavedFile, AFullDiskAfterOpeningFailsWritesButKeepsEveryValue) {
    PreferenceStore store(Faulty());
    ASSERT_TRUE(store.Open(mFile));
    FaultyVfs::SetDiskFull(true);
    store.SetInt("GameScore", 800);
    // Writes are carried out by a writer thread, so the error is certain to be logged only after
    // the queue has drained.
    store.Flush();
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "could not write \"GameScore\""));
    EXPECT_EQ(store.GetInt("GameScore"), 800);
    FaultyVfs::SetDiskFull(false);
    store.SetInt("GameScore", 800);  // the same value: tried again, since the file lacks it
    // Opening again reads the file afresh, so the 800 below has to come from disk and not from the
    // failed session's memory.
    ASSERT_TRUE(store.Open(mFile));
    EXPECT_EQ(store.GetInt("GameScore"), 800);
    EXPECT_EQ(MovedAsideCount(mFolder.Path()), 0);
}

TEST_F(SavedFile, AFileWhoseHeaderForbidsWritingIsKeptAsideAndItsValuesCarriedOver) {
    for (unsigned char version : {0, 3, 255}) {
        SCOPED_TRACE(static_cast<int>(version));
        std::string bytes = ReadBytes(mFile);
        // Byte 18 of an SQLite file is its write version, for which the format defines 1 and 2;
        // the three values tried are neither.
        bytes[18] = static_cast<char>(version);
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the store opens the file.
        std::ofstream(mFile, std::ios::binary | std::ios::trunc) << bytes;
        mLog.Clear();
        PreferenceStore store;
        ASSERT_TRUE(store.Open(mFile));
        // Open succeeds, but with a new file: Fresh rather than Ok tells that the old one was
        // replaced, even though its values were carried over.
        EXPECT_EQ(store.OpenStatus(), PrefsOpenStatus::Fresh);
        EXPECT_TRUE(mLog.Contains(LogLevel::Warning, "header write version " + std::to_string(version)));
        EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0);
        ExpectProgress(store);
        store.SetInt("GameScore", 900);
        EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0) << "the fresh store takes writes";
        ASSERT_TRUE(store.Open(mFile));
        EXPECT_EQ(store.GetInt("GameScore"), 900);
        EXPECT_EQ(store.GetInt("CurrentLevelNumber"), 3);
        // The next round starts from this fresh file, so the score goes back to the 700 that
        // ExpectProgress wants. Closing then leaves the values in the main file, the only one the
        // next round reads.
        store.SetInt("GameScore", 700);
        store.Close();
        // The refused file itself is kept for inspection.
        bool kept = false;
        // Looks for the refused file by content, whatever its new name. Files kept in earlier
        // rounds cannot match, since they differ in byte 18.
        for (const auto& item : std::filesystem::directory_iterator(mFolder.Path()))
            kept = kept || ReadBytes(item.path()) == bytes;
        EXPECT_TRUE(kept);
    }
}

TEST_F(SavedFile, ABadRowCostsOnlyItsOwnKey) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(mFile.c_str(), &db), SQLITE_OK);
    // Rows the table's own rules forbid, as damage or another program could leave them.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA ignore_check_constraints=ON; INSERT INTO prefs VALUES('BadType', 7, 1), "
                           "('NegativeType', -1, 'x')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The raw connection is closed first so that the store meets the rows as plain file content,
    // with no other user of the database.
    sqlite3_close(db);
    PreferenceStore store;
    ASSERT_TRUE(store.Open(mFile));
    // Bad rows are no reason to replace the file: the status stays Ok, and the good rows beside
    // them load as usual.
    EXPECT_EQ(store.OpenStatus(), PrefsOpenStatus::Ok);
    EXPECT_EQ(MovedAsideCount(mFolder.Path()), 0);
    ExpectProgress(store);
    EXPECT_FALSE(store.HasKey("BadType"));
    EXPECT_TRUE(mLog.Contains(LogLevel::Warning, "ignored key \"BadType\""));
    EXPECT_TRUE(mLog.Contains(LogLevel::Warning, "ignored key \"NegativeType\""));
    store.SetInt("BadType", 2);  // writing the key replaces the bad row
    // The second open proves that the row on disk was replaced, not just the value in memory.
    ASSERT_TRUE(store.Open(mFile));
    EXPECT_EQ(store.GetInt("BadType"), 2);
}

// The store is never opened here, so the type rules are checked on values held in memory alone.
TEST(PreferenceStoreTypes, AValueReadAsAnotherTypeGivesZeroAndAWarningNamingTheKeyOnce) {
    LogCapture log;
    PreferenceStore store;
    store.SetFloat("GameScore", 2.5f);
    store.SetString("CurrentLevelNumber", "3");
    store.SetInt("ControlMode", 1);
    for (int read = 0; read < 3; ++read) {
        EXPECT_EQ(store.GetInt("GameScore"), 0);
        EXPECT_EQ(store.GetFloat("CurrentLevelNumber"), 0.0f);
        EXPECT_EQ(store.GetString("ControlMode"), "");
    }
    // Nine mismatched reads, three for each key, leave three warnings: one per key.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 3);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "key \"GameScore\" holds a float, read as int it gives 0"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "key \"CurrentLevelNumber\" holds a string"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "key \"ControlMode\" holds a int"));
    // Written with its own type, the key reads quietly; a later mismatch warns again.
    store.SetInt("GameScore", 5);
    EXPECT_EQ(store.GetInt("GameScore"), 5);
    store.SetFloat("GameScore", 1.0f);
    store.GetInt("GameScore");
    // One warning comes from the loop and one from the read after the float was stored; the read
    // that gave 5 added none.
    EXPECT_EQ(log.Count("key \"GameScore\""), 2);
}

TEST_F(SavedFile, ABatchIsOneCommitAllOrNothing) {
    PreferenceStore store(Faulty());
    ASSERT_TRUE(store.Open(mFile));
    // A second view of the same file: its data version stays put until the store commits, so it
    // shows from outside when the batch lands.
    FileCommits other(mFile);
    const std::int64_t version = other.DataVersion();
    {
        PreferenceStore::Batch batch(store);
        store.SetInt("CurrentLevelNumber", 4);
        {
            PreferenceStore::Batch inner(store);  // nested: still the one commit
            store.SetInt("CurrentLevelPosition", 1);
        }
        store.SetInt("CurrentLevelUnlocked", 20);
        store.SetInt("GameScore", 800);
        EXPECT_EQ(store.GetInt("CurrentLevelNumber"), 4) << "reads see the batch at once";
        // The inner batch has already ended here, so this also shows that only the outermost one
        // commits.
        EXPECT_EQ(other.DataVersion(), version) << "nothing is committed before the batch ends";
        EXPECT_EQ(store.CommitCount(), 0u);
    }
    // The commit is made on the writer thread, so wait for it before counting. The four writes
    // must add up to one commit.
    store.Flush();
    EXPECT_EQ(store.CommitCount(), 1u);
    EXPECT_NE(other.DataVersion(), version);

    // A batch whose commit fails leaves the file as it was and retries each key by its next write.
    mLog.Clear();
    {
        PreferenceStore::Batch batch(store);
        store.SetInt("CurrentLevelPosition", 2);
        store.SetInt("CurrentLevelUnlocked", 21);
        // The disk fills just before the scope ends, so the failure meets the batch at its commit.
        FaultyVfs::SetDiskFull(true);
    }
    store.Flush();
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "could not commit a batch of 2 writes"));
    EXPECT_EQ(store.GetInt("CurrentLevelPosition"), 2);
    FaultyVfs::SetDiskFull(false);
    // A separate store sees only what is in the file, while the first one still holds the new
    // values 2 and 21 in memory.
    PreferenceStore reader;
    ASSERT_TRUE(reader.Open(mFile));
    EXPECT_EQ(reader.GetInt("CurrentLevelPosition"), 1) << "the whole old group";
    EXPECT_EQ(reader.GetInt("CurrentLevelUnlocked"), 20);
    reader.Close();
    // These values equal the ones in memory, but they must still be written because the failed
    // commit never brought them to the file.
    store.SetInt("CurrentLevelPosition", 2);
    store.SetInt("CurrentLevelUnlocked", 21);
    store.Flush();
    ASSERT_TRUE(reader.Open(mFile));
    EXPECT_EQ(reader.GetInt("CurrentLevelUnlocked"), 21);
}

TEST_F(SavedFile, AReadOnlyOpenChangesNothingOnDisk) {
    // Pairs each name with its contents, so a new side file shows up as well as a changed byte.
    // Sorting is needed because directory order is unspecified.
    auto listing = [this] {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& item : std::filesystem::directory_iterator(mFolder.Path()))
            files.emplace_back(item.path().filename().string(), ReadBytes(item.path()));
        std::sort(files.begin(), files.end());
        return files;
    };
    const auto before = listing();
    PreferenceStore store;
    std::string error;
    ASSERT_TRUE(store.OpenReadOnly(mFile, error)) << error;
    ExpectProgress(store);
    // The open succeeded, yet the store must not claim that changes would be kept.
    EXPECT_FALSE(store.IsPersistent());
    // Taken while the store is still open, so files that exist only during a session would be
    // noticed too.
    EXPECT_EQ(listing(), before);

    // A damaged file stays where it is, and a missing folder is not made.
    std::ofstream(mFile, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    // The file is now 4096 letters x, without the header text that starts an SQLite database; the
    // listing records it so that a move or repair would show.
    const auto damaged = listing();
    EXPECT_FALSE(store.OpenReadOnly(mFile, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(listing(), damaged);
    // Creating the parent folder would already be a change on disk, so a missing one has to be
    // reported as a failed open.
    EXPECT_FALSE(store.OpenReadOnly(mFolder.Path() / "absent" / "saved_game.db", error));
    EXPECT_FALSE(std::filesystem::exists(mFolder.Path() / "absent"));
}

}  // namespace
}  // namespace engine
