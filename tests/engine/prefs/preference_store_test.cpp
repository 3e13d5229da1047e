/*
 * Tests a typed key-value store kept in an SQLite file: values, deletions, commits, damaged files
 * and sudden kills. Most tests write through a store, open the same file again and compare,
 * because values still in memory would prove nothing about the disk. A second connection to the
 * file either watches for commits, holds the write lock or plants rows the store would not write.
 * The crash test runs its writer in a child process, which reports finished commits through a pipe
 * until the parent kills it. Log lines are captured as well, since warnings are part of the
 * expected behaviour.
 */
#include "engine/prefs/preference_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>

#include "engine/log/log.h"
#include "tests/support/file_commits.h"
#include "tests/support/temp_prefs.h"

namespace engine {
namespace {

// Equality for round trips. Ordinary comparison would fail a NaN that came back intact and would
// accept 0.0 in place of -0.0, so floats are compared by their bits.
bool SameBits(const PrefValue& a, const PrefValue& b) {
    // Different types are never the same value, and once the types agree, reading the float out of
    // b cannot throw.
    if (a.index() != b.index()) {
        return false;
    }
    if (std::holds_alternative<float>(a)) {
        return std::bit_cast<std::uint32_t>(std::get<float>(a)) ==
               std::bit_cast<std::uint32_t>(std::get<float>(b));
    }
    return a == b;
}

// Calls the setter that matches the type held. The last branch takes anything else for a string,
// so a further type in PrefValue would need its own branch or std::get would throw.
void Put(PreferenceStore& store, std::string_view key, const PrefValue& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        store.SetInt(key, *number);
    } else if (const auto* real = std::get_if<float>(&value)) {
        store.SetFloat(key, *real);
    } else {
        store.SetString(key, std::get<std::string>(value));
    }
}

// Read as binary so that no byte is translated. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The order is that of the directory, which is not fixed: a caller that picks an entry by position
// has to sort first.
std::vector<std::filesystem::path> MovedAside(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        if (item.path().filename().string().find(".damaged-") != std::string::npos) {
            found.push_back(item.path());
        }
    }
    return found;
}

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mStore.Open(mFile)); }
    // Opens the same file on the store already in use; what is read afterwards has to come from
    // the file. The assertion leaves only this helper, so a test goes on after a failed reopen.
    void Reopen() { ASSERT_TRUE(mStore.Open(mFile)); }

    LogCapture mLog;
    TempFolder mFolder;
    // Nothing here creates the folder "nested", so SetUp also relies on Open making missing
    // folders.
    std::filesystem::path mFile = mFolder.Path() / "nested" / "saved_game.db";
    // Declared last and so destroyed first: the store lets go of its file before mFolder goes.
    PreferenceStore mStore;
};

TEST_F(PreferenceStoreTest, AbsentKeysReadTheAbsentValueOfEachTypeOnFileAndInMemory) {
    // Never opened, so it works in memory only; the loop holds it to the same answers as the store
    // on a file.
    PreferenceStore memoryOnly;
    EXPECT_FALSE(memoryOnly.IsPersistent());
    EXPECT_TRUE(mStore.IsPersistent());
    EXPECT_EQ(mStore.File(), mFile);
    for (PreferenceStore* store : {&mStore, &memoryOnly}) {
        EXPECT_EQ(store->GetInt("Missing"), 0);
        EXPECT_EQ(store->GetFloat("Missing"), 0.0f);
        EXPECT_EQ(store->GetString("Missing"), "");
        EXPECT_FALSE(store->HasKey("Missing"));
        EXPECT_FALSE(store->Find("Missing").has_value());
        EXPECT_TRUE(store->Entries().empty());
        // Deleting what is not there must not reach the file, which the commit count of 0 below
        // confirms.
        store->DeleteKey("Missing");
        store->DeleteAll();
    }
    EXPECT_EQ(mStore.CommitCount(), 0u);
    EXPECT_EQ(mLog.CountLevel(LogLevel::Warning) + mLog.CountLevel(LogLevel::Error), 0);
}

TEST_F(PreferenceStoreTest, ReadingAnotherTypeThanStoredGivesThatTypesAbsentValue) {
    struct Case {
        PrefValue stored;
    };
    const Case cases[] = {{std::int32_t{7}}, {2.5f}, {std::string("Whell")}};
    for (const Case& c : cases) {
        mStore.DeleteAll();
        Put(mStore, "Key", c.stored);
        // The cast relies on PrefType listing its values in the same order as the alternatives of
        // PrefValue.
        SCOPED_TRACE(PrefTypeName(static_cast<PrefType>(c.stored.index())));
        EXPECT_TRUE(mStore.HasKey("Key"));
        // Getters do not convert: a stored 2.5 read as an int gives 0, not 2, although HasKey says
        // that the key exists.
        EXPECT_EQ(mStore.GetInt("Key"), std::holds_alternative<std::int32_t>(c.stored) ? 7 : 0);
        EXPECT_EQ(mStore.GetFloat("Key"), std::holds_alternative<float>(c.stored) ? 2.5f : 0.0f);
        EXPECT_EQ(mStore.GetString("Key"), std::holds_alternative<std::string>(c.stored) ? "Whell" : "");
    }
}

TEST_F(PreferenceStoreTest, OverwriteAndTypeChangeReplaceTheValueAndSurviveAReopen) {
    mStore.SetInt("Key", 1);
    mStore.SetInt("Key", 2);
    EXPECT_EQ(mStore.GetInt("Key"), 2);
    mStore.SetFloat("Key", 0.25f);
    // The float has replaced the int. Were each type kept separately, the old 2 would still be
    // readable here.
    EXPECT_EQ(mStore.GetInt("Key"), 0);
    EXPECT_EQ(mStore.GetFloat("Key"), 0.25f);
    mStore.SetString("Key", "text");
    Reopen();
    ASSERT_EQ(mStore.Entries().size(), 1u);
    EXPECT_EQ(mStore.Entries()[0].Type(), PrefType::String);
    EXPECT_EQ(mStore.GetString("Key"), "text");
    EXPECT_EQ(mStore.GetFloat("Key"), 0.0f);
}

TEST_F(PreferenceStoreTest, EveryValueRoundTripsExactlyThroughTheFile) {
    // The rows stand in byte order of their keys, because the comparison below goes by position
    // against the sorted Entries. A new row has to go in its sorted place: the empty key first,
    // capitals before small letters.
    const std::vector<PrefEntry> written = {
        {"", std::int32_t{5}},
        {"A", std::int32_t{1}},
        {"FloatInf", std::numeric_limits<float>::infinity()},
        {"FloatNaN", std::numeric_limits<float>::quiet_NaN()},
        {"FloatNegZero", -0.0f},
        {"FloatSmall", std::numeric_limits<float>::denorm_min()},
        {"FloatThird", 1.0f / 3.0f},
        {"IntMax", std::numeric_limits<std::int32_t>::max()},
        {"IntMin", std::numeric_limits<std::int32_t>::min()},
        {"StringEmpty", std::string()},
        {"StringNul", std::string("a\0b", 3)},
        {"StringUtf8", std::string("Gel\xc3\xa4nde \xe2\x9c\x93")},
        {"a", std::int32_t{2}},
        {std::string("key\0nul", 7), std::int32_t{3}},
    };
    for (const PrefEntry& entry : written) {
        Put(mStore, entry.key, entry.value);
    }
    // Without this the loop would only compare values still held in memory, and the file's
    // encoding would go untested.
    Reopen();
    std::vector<PrefEntry> read = mStore.Entries();
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(written[i].key);
        EXPECT_EQ(read[i].key, written[i].key);
        // SameBits is needed for the NaN and the negative zero; the smallest float and the third
        // would reveal any rounding on the way through the file.
        EXPECT_TRUE(SameBits(read[i].value, written[i].value)) << PrefValueText(read[i].value);
    }
    EXPECT_TRUE(std::isnan(mStore.GetFloat("FloatNaN")));
    EXPECT_EQ(mStore.GetInt("A"), 1);
    // The keys "A" and "a" hold different numbers, which shows that keys are told apart by case.
    EXPECT_EQ(mStore.GetInt("a"), 2);
}

TEST_F(PreferenceStoreTest, DeleteOneAndDeleteAllArePersisted) {
    mStore.SetInt("One", 1);
    mStore.SetFloat("Two", 2.0f);
    mStore.SetString("Three", "3");
    mStore.DeleteKey("Two");
    EXPECT_FALSE(mStore.HasKey("Two"));
    Reopen();
    EXPECT_FALSE(mStore.HasKey("Two"));
    EXPECT_EQ(mStore.Entries().size(), 2u);
    mStore.DeleteAll();
    EXPECT_TRUE(mStore.Entries().empty());
    Reopen();
    EXPECT_TRUE(mStore.Entries().empty());
    // Deleting everything must leave a store that still accepts and keeps writes.
    mStore.SetInt("One", 4);
    Reopen();
    EXPECT_EQ(mStore.GetInt("One"), 4);
}

TEST_F(PreferenceStoreTest, AWriteThatChangesNothingDoesNotTouchTheFile) {
    mStore.SetInt("Int", 3);
    mStore.SetFloat("Float", 0.0f);
    mStore.SetFloat("NaN", std::nanf(""));
    mStore.SetString("Text", "Buttons");
    // Waits for the writes above, so that none of them can land after the counts are taken.
    mStore.Flush();
    // SQLite's data version changes for a connection when another one commits, so this watches the
    // file itself and does not depend on the store's own count.
    FileCommits other(mFile);
    std::uint64_t commits = mStore.CommitCount();
    std::int64_t version = other.DataVersion();
    for (int frame = 0; frame < 10; ++frame) {
        mStore.SetInt("Int", 3);
        mStore.SetFloat("Float", 0.0f);
        // A NaN is unequal to itself, so a plain comparison with the stored value would write it
        // again on every frame.
        mStore.SetFloat("NaN", std::nanf(""));
        mStore.SetString("Text", "Buttons");
    }
    mStore.Flush();
    EXPECT_EQ(mStore.CommitCount(), commits);
    EXPECT_EQ(other.DataVersion(), version);

    struct Change {
        const char* key;
        PrefValue value;
    };
    // The rows build on each other: "Int" goes from 3 to 4 and then to 4.0f. Each has to cause
    // exactly one commit.
    const Change changes[] = {
        {"Int", std::int32_t{4}},  // new value
        {"Int", 4.0f},             // same number, other type
        {"Float", -0.0f},          // compares equal to 0 but is not the stored value
        {"Text", std::string("Whell")},
        {"New", std::int32_t{0}},  // an absent key reads 0 but is not stored
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.key);
        Put(mStore, change.key, change.value);
        mStore.Flush();
        EXPECT_EQ(mStore.CommitCount(), ++commits);
        EXPECT_NE(other.DataVersion(), version);
        // The version just seen becomes the base for the next row; compared with the first one, a
        // later row without a commit would still pass.
        version = other.DataVersion();
    }
}

TEST_F(PreferenceStoreTest, AFailedWriteIsLoggedKeptInMemoryAndRetriedByTheNextWrite) {
    PreferenceStoreSettings noWait;
    // Without waiting, the write fails at once while the other connection holds the lock.
    noWait.busyTimeoutMs = 0;
    PreferenceStore store(noWait);
    ASSERT_TRUE(store.Open(mFolder.Path() / "locked.db"));
    FileCommits other(mFolder.Path() / "locked.db");
    // Takes the write lock without changing anything, so the store can be opened and read but
    // cannot commit.
    ASSERT_EQ(sqlite3_exec(other.Db(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store.SetInt("GameScore", 100);
    store.Flush();
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "could not write \"GameScore\""));
    EXPECT_EQ(store.GetInt("GameScore"), 100);
    EXPECT_EQ(store.CommitCount(), 0u);
    ASSERT_EQ(sqlite3_exec(other.Db(), "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);

    // The value equals the one in memory, which would normally make this write a no-op. It has to
    // go through here because the failed attempt never reached the file.
    store.SetInt("GameScore", 100);
    store.Flush();
    EXPECT_EQ(store.CommitCount(), 1u);
    // Now the file holds the value, so the same call changes nothing and the count stays at 1.
    store.SetInt("GameScore", 100);
    store.Flush();
    EXPECT_EQ(store.CommitCount(), 1u);
    ASSERT_TRUE(store.Open(mFolder.Path() / "locked.db"));
    EXPECT_EQ(store.GetInt("GameScore"), 100);
}

TEST(PreferenceStore, EntriesAreSortedWithTypesAndPrintableValues) {
    PreferenceStore store;
    store.SetString("b", "x y");
    store.SetFloat("c", 0.1f);
    store.SetInt("a", -12);
    std::vector<PrefEntry> entries = store.Entries();
    ASSERT_EQ(entries.size(), 3u);
    // The keys were set in the order b, c, a and must come back sorted. The float 0.1 has to print
    // as the short text "0.1", not as the longer decimal it really holds.
    const std::tuple<const char*, PrefType, const char*> expected[] = {
        {"a", PrefType::Int, "-12"}, {"b", PrefType::String, "x y"}, {"c", PrefType::Float, "0.1"}};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].key, std::get<0>(expected[i]));
        EXPECT_EQ(entries[i].Type(), std::get<1>(expected[i]));
        EXPECT_EQ(PrefValueText(entries[i].value), std::get<2>(expected[i]));
    }
    EXPECT_STREQ(PrefTypeName(PrefType::Float), "float");
}

// Gives the bytes of a closed, undamaged store of several pages. It uses a name other than
// saved_game.db, so it does not get in the way of the file under test in the same folder.
std::string ValidStoreBytes(const std::filesystem::path& folder) {
    std::filesystem::path file = folder / "valid.db";
    {
        PreferenceStore store;
        store.Open(file);
        for (int i = 0; i < 300; ++i) {
            store.SetString("Key" + std::to_string(i), std::string(40, 'v'));
        }
    }
    return ReadBytes(file);
}

TEST(PreferenceStoreDamage, ADamagedFileIsMovedAsideWithAWarningAndAFreshStoreWorks) {
    struct Case {
        const char* name;
        // Builds the file's content and may use the case's folder for files of its own while doing
        // so.
        std::function<std::string(const std::filesystem::path&)> bytes;
    };
    const Case cases[] = {
        {"garbage", [](const auto&) { return std::string(5000, '\x5a'); }},
        {"short garbage", [](const auto&) { return std::string("not a database"); }},
        {"damaged pages",
         [](const auto& folder) {
             std::string bytes = ValidStoreBytes(folder);
             // The first page stays whole, so the file still looks like a database and the damage
             // shows only in its content. From offset 4112 every seventh byte is overwritten:
             // 4112, 4119, 4126 and so on.
             for (size_t i = 4096 + 16; i < bytes.size(); i += 7) {
                 bytes[i] = static_cast<char>(i * 31);
             }
             return bytes;
         }},
        {"foreign database",
         [](const auto& folder) {
             sqlite3* db = nullptr;
             sqlite3_open((folder / "other.db").c_str(), &db);
             // A sound SQLite file whose prefs table is not laid out like the store's. It has to
             // be treated like damage and kept, not written into.
             sqlite3_exec(db, "CREATE TABLE prefs(key, value)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             return ReadBytes(folder / "other.db");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::filesystem::path file = folder.Path() / "saved_game.db";
        std::string bytes = c.bytes(folder.Path());
        WriteBytes(file, bytes);
        WriteBytes(file.string() + "-wal", "stale log");
        LogCapture log;
        PreferenceStore store;
        ASSERT_TRUE(store.Open(file));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "is damaged")) << c.name;
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
        // A stale log next to the damaged file must not reach the fresh store; SQLite may drop it.
        std::vector<std::filesystem::path> aside = MovedAside(folder.Path());
        ASSERT_FALSE(aside.empty());
        // The comparison below takes the first name for the database, so a log that was moved as
        // well has to sort behind it.
        std::sort(aside.begin(), aside.end());
        EXPECT_EQ(ReadBytes(aside[0]), bytes);
        EXPECT_TRUE(store.Entries().empty());

        store.SetInt("GameScore", 500);
        ASSERT_TRUE(store.Open(file));
        EXPECT_EQ(store.GetInt("GameScore"), 500);
        // The count covers both openings: the one warning came from the first, and the fresh store
        // gave no cause for another.
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    }
}

TEST_F(PreferenceStoreTest, RowsWithUnreadableValuesAreSkippedWithAWarningAndRemovedByDeleteAll) {
    mStore.SetInt("Good", 1);
    // The store is closed while the rows are planted, so it meets them when it loads the file.
    mStore.Close();
    FileCommits other(mFile);
    // The second column is the stored type. The rows hold text where an int belongs, 5000000000,
    // which is beyond the int32 limit of 2147483647, and a blob where a float belongs.
    ASSERT_EQ(sqlite3_exec(other.Db(),
                           "INSERT INTO prefs VALUES('TextAsInt', 0, 'x'), ('TooLarge', 0, 5000000000), "
                           "('BlobAsFloat', 1, x'0102')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    Reopen();
    EXPECT_EQ(mLog.Count("ignored key"), 3);
    // Single bad rows do not make the file damaged: it stays in place and the good key remains.
    EXPECT_TRUE(MovedAside(mFile.parent_path()).empty());
    EXPECT_FALSE(mStore.HasKey("TooLarge"));
    EXPECT_EQ(mStore.GetInt("Good"), 1);
    // The skipped rows are not among the store's entries, so deleting only the keys it knows would
    // leave them in the file to be reported again.
    mStore.DeleteAll();
    // Drops the first three warnings, so the count below belongs to the second opening alone.
    mLog.Clear();
    Reopen();
    EXPECT_EQ(mLog.Count("ignored key"), 0);
    EXPECT_TRUE(mStore.Entries().empty());
}

TEST(PreferenceStoreDamage, AnEmptyFileIsAFreshStoreNotDamage) {
    TempFolder folder;
    std::filesystem::path file = folder.Path() / "saved_game.db";
    // SQLite takes a file of length zero for a new, empty database.
    WriteBytes(file, "");
    LogCapture log;
    PreferenceStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0);
    EXPECT_TRUE(MovedAside(folder.Path()).empty());
}

TEST(PreferenceStoreDamage, AnUnusablePlaceLogsAnErrorAndTheStoreWorksInMemory) {
    TempFolder folder;
    WriteBytes(folder.Path() / "file", "x");
    LogCapture log;
    PreferenceStore store;
    // The parent is a plain file, so no folder can be made there, whatever the rights of the user
    // running the test.
    EXPECT_FALSE(store.Open(folder.Path() / "file" / "saved_game.db"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "memory only"));
    EXPECT_FALSE(store.IsPersistent());
    store.SetInt("GameScore", 100);
    EXPECT_EQ(store.GetInt("GameScore"), 100);
}

// Writes keys in a burst without waiting for the disk, and reports, after each commit is durable,
// the last index whose two writes are both committed (write i is commits 2i + 1 and 2i + 2).
[[noreturn]] void WriteBurst(const std::filesystem::path& file, int reportFd) {
    PreferenceStoreSettings settings;
    std::uint64_t commits = 0;
    // Runs after each commit and counts it. Commit 1 is only half of write 0 and sends nothing;
    // commit 2 gives 2 / 2 - 1 = 0, and commit 6 gives 2.
    settings.afterCommit = [&commits, reportFd] {
        const std::int32_t done = static_cast<std::int32_t>(++commits / 2) - 1;
        if (commits % 2 == 0 && write(reportFd, &done, sizeof done) != sizeof done) {
            _exit(3);
        }
    };
    PreferenceStore store(settings);
    if (!store.Open(file)) {
        _exit(2);
    }
    // Far more writes than the parent waits for, so the kill should find the child still busy.
    for (std::int32_t i = 0; i < 100000; ++i) {
        std::string key = "Key" + std::to_string(i);
        if (i % 3 == 0) {
            store.SetInt(key, i);
        } else if (i % 3 == 1) {
            store.SetFloat(key, static_cast<float>(i) + 0.5f);
        } else {
            store.SetString(key, std::to_string(i));
        }
        // Written after the key of the same index, so a Counter of i on disk means that the key i
        // was committed before it.
        store.SetInt("Counter", i);
    }
    store.Flush();
    _exit(0);
}

TEST(PreferenceStoreCrash, EveryWriteReportedDoneSurvivesASigkill) {
    std::random_device device;
    unsigned seed = device();
    // The seed in the trace lets a failed run's choice of kill points be repeated.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempFolder folder;
        std::filesystem::path file = folder.Path() / "saved_game.db";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteBurst(file, fds[1]);
        }
        // The parent gives up its own copy of the writing end; otherwise the draining loop below
        // would wait forever, as a pipe ends only when all its writers are gone.
        close(fds[1]);
        // Some rounds kill the child before or while it creates the file.
        int killAfter = round < 4 ? 0 : static_cast<int>(random() % 200);
        int reported = 0;
        std::int32_t last = -1;
        std::int32_t index = 0;
        while (reported < killAfter && read(fds[0], &index, sizeof index) == sizeof index) {
            last = index;
            ++reported;
        }
        // Up to 299 microseconds more, so that the kill does not always fall right behind a
        // report.
        usleep(random() % 300);
        kill(child, SIGKILL);
        // Reports still in the pipe were sent before the kill, so their writes count as promised
        // too.
        while (read(fds[0], &index, sizeof index) == sizeof index) {
            last = index;
        }
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        // A child that ended by itself had failed or had finished all its writes, and the round
        // would have tested no kill.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own with " << status;

        LogCapture log;
        PreferenceStore store;
        ASSERT_TRUE(store.Open(file));
        EXPECT_EQ(log.CountLevel(LogLevel::Warning) + log.CountLevel(LogLevel::Error), 0);
        EXPECT_TRUE(MovedAside(folder.Path()).empty());
        // Without any report last is still -1 and the loop checks nothing, which suits a child
        // killed before its first writes.
        for (std::int32_t i = 0; i <= last; ++i) {
            std::string key = "Key" + std::to_string(i);
            if (i % 3 == 0) {
                ASSERT_EQ(store.GetInt(key), i) << key;
            } else if (i % 3 == 1) {
                ASSERT_EQ(store.GetFloat(key), static_cast<float>(i) + 0.5f) << key;
            } else {
                ASSERT_EQ(store.GetString(key), std::to_string(i)) << key;
            }
        }
        // The commit in flight at the kill (not yet reported) may or may not have made it, nothing
        // after it.
        EXPECT_GE(store.GetInt("Counter"), last);
        EXPECT_LE(store.GetInt("Counter"), last + 1);
        // With last at 10 there are the 11 keys 0 to 10, the Counter and perhaps Key11 in flight,
        // 13 in all. With last at -1 the limit is 2.
        EXPECT_LE(store.Entries().size(), static_cast<size_t>(last + 3));
    }
}

}  // namespace
}  // namespace engine
