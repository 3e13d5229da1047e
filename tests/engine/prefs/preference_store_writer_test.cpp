// The store's commits leave the writing thread: a write is read back at once while its commit is
// still under way on the writer thread, commits keep the order and the grouping of the writes, and
// the platform's step after each commit sees it durable.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/prefs/preference_store.h"
#include "tests/support/temp_prefs.h"

namespace engine {
namespace {

// Rows of the store file as an independent connection sees them, "key=value" joined by spaces.
std::string Rows(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT key || '=' || value FROM prefs ORDER BY key", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            out += out.empty() ? "" : " ";
            out += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

TEST(PreferenceStoreWriter, AWriteIsReadAtOnceWhileItsCommitIsHeldOnTheWriterThread) {
    TempFolder folder;
    const std::filesystem::path file = folder.Path() / "saved_game.db";
    PreferenceStore store;
    ASSERT_TRUE(store.Open(file));
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    int held = 0;
    std::thread::id committer;
    store.SetBeforeCommit([&] {
        std::unique_lock lock(mutex);
        committer = std::this_thread::get_id();
        ++held;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    });

    store.SetInt("GameScore", 700);  // returns although its commit cannot finish
    EXPECT_EQ(store.GetInt("GameScore"), 700);
    {
        PreferenceStore::Batch batch(store);
        store.SetInt("CurrentLevelNumber", 3);
        store.SetInt("CurrentLevelPosition", 4);
        store.SetInt("CurrentLevelPosition", 5);  // only the last value of a key in a group
    }
    store.DeleteKey("GameScore");
    EXPECT_FALSE(store.HasKey("GameScore"));
    EXPECT_EQ(store.GetInt("CurrentLevelPosition"), 5);
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return held == 1; });
        EXPECT_NE(committer, std::this_thread::get_id());
    }
    EXPECT_EQ(Rows(file), "") << "the first commit is not durable yet";
    EXPECT_EQ(store.CommitCount(), 0u);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    store.Flush();
    EXPECT_EQ(held, 3) << "a write, a batch and a delete: three commits";
    EXPECT_EQ(store.CommitCount(), 3u);
    EXPECT_EQ(Rows(file), "CurrentLevelNumber=3 CurrentLevelPosition=5");
}

TEST(PreferenceStoreWriter, TheStepAfterEachCommitFindsItDurableInOrder) {
    struct Case {
        const char* name;
        bool writerThread;
    };
    for (const Case& c : {Case{"writer thread", true}, Case{"commits inside the write", false}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::filesystem::path file = folder.Path() / "saved_game.db";
        std::vector<std::string> seen;
        std::vector<std::thread::id> threads;
        PreferenceStoreSettings settings;
        settings.writerThread = c.writerThread;
        settings.afterCommit = [&] {
            seen.push_back(Rows(file));
            threads.push_back(std::this_thread::get_id());
        };
        PreferenceStore store(settings);
        ASSERT_TRUE(store.Open(file));
        for (int score = 1; score <= 3; ++score) {
            store.SetInt("GameScore", score);
            if (!c.writerThread) {
                EXPECT_EQ(store.CommitCount(), static_cast<std::uint64_t>(score))
                    << "committed before it returns";
            }
        }
        store.Flush();
        ASSERT_EQ(seen, (std::vector<std::string>{"GameScore=1", "GameScore=2", "GameScore=3"}));
        for (std::thread::id id : threads)
            EXPECT_EQ(id == std::this_thread::get_id(), !c.writerThread);
    }
}

}  // namespace
}  // namespace engine
