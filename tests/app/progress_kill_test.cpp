// The saved game under kills at exact commit boundaries. A scripted headless run (boot, the level
// list, a level pick, one race to its finish) commits the same writes in the same order every
// time, so "the N-th commit" names one moment of the game. A child process plays it and is killed
// just before its N-th commit reaches the file, for every N of the run; each reopened store must
// hold exactly what the run had committed before that moment, and every progress group whole.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "content/build_list.h"
#include "engine/core/engine_loop.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "game/state/saved_keys.h"
#include "tests/support/temp_prefs.h"

namespace {

// Every row of the store file, in key order, as one text.
std::string Dump(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT key || ' ' || type || ' ' || quote(value) FROM prefs ORDER BY key", -1,
                           &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            out += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            out += '\n';
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

void WriteAll(int fd, const std::string& text) {
    const std::uint32_t size = static_cast<std::uint32_t>(text.size());
    if (write(fd, &size, sizeof size) != sizeof size ||
        write(fd, text.data(), size) != static_cast<ssize_t>(size)) {
        _exit(4);
    }
}

bool ReadAll(int fd, std::string& text) {
    std::uint32_t size = 0;
    if (read(fd, &size, sizeof size) != sizeof size)
        return false;
    text.resize(size);
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, text.data() + got, size - got);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// The child: plays the scripted run on the store file. With killAt > 0 it dies by SIGKILL inside
// its killAt-th commit, before that commit is durable; with a report pipe it sends, at every
// commit, what the file holds before it, and at the end the number of commits.
[[noreturn]] void Play(const std::filesystem::path& file, int killAt, int reportFd) {
    engine::Log::SetConsoleEnabled(false);
    engine::Prefs().SetSettings(game::SavedGameStoreSettings());
    engine::SetPrefsFile(file);
    int commits = 0;
    engine::Prefs().SetBeforeCommit([&] {
        ++commits;
        if (commits == killAt)
            raise(SIGKILL);
        if (reportFd >= 0)
            WriteAll(reportFd, Dump(file));
    });
    app::AutopilotSettings settings;
    settings.menuButtons = {"LevelSelect", "Level2", "Start"};
    settings.levels = 1;
    app::Autopilot pilot(settings);
    {
        engine::Engine engine(content::BuildList());
        engine.AddFrameBeginHook([&pilot] { pilot.Step(); });
        if (!engine.Start(0))
            _exit(2);
        engine.RunUntil([&pilot] { return pilot.Done() || pilot.Failed(); }, 60 * 120);
    }
    // The run's last writes are committed (on the store's writer thread) before it counts them.
    engine::Prefs().Flush();
    if (reportFd >= 0)
        WriteAll(reportFd, "end " + std::to_string(commits));
    _exit(pilot.Done() && !pilot.Failed() ? 0 : 3);
}

struct Reference {
    std::vector<std::string> before;  // before[n - 1]: the file before commit n
    std::string end;                  // the file after the run
};

Reference RunReference() {
    Reference reference;
    engine::TempFolder folder;
    const std::filesystem::path file = engine::PrefsFileIn(folder.Path());
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        Play(file, 0, fds[1]);
    }
    close(fds[1]);
    std::string message;
    while (ReadAll(fds[0], message)) {
        if (message.rfind("end ", 0) == 0) {
            EXPECT_EQ(std::stoul(message.substr(4)), reference.before.size());
        } else {
            reference.before.push_back(message);
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the scripted run must finish its level";
    reference.end = Dump(file);
    return reference;
}

int Int(const std::string& dump, const std::string& key) {
    size_t at = dump.find(key + " 0 ");
    if (at != 0 && at != std::string::npos && dump[at - 1] != '\n')
        at = dump.find("\n" + key + " 0 ");
    return at == std::string::npos ? -1 : std::stoi(dump.substr(dump.find(' ', dump.find(' ', at + 1) + 1)));
}

// The three progress keys name one level of the list, or nothing chosen yet.
void ExpectWholeLevel(const std::string& dump, const std::string& where) {
    const int scene = Int(dump, "CurrentLevelNumber");
    const int position = Int(dump, "CurrentLevelPosition");
    const int unlocked = Int(dump, "CurrentLevelUnlocked");
    if (scene <= 0) {
        EXPECT_LE(position, 0) << where << "\n" << dump;
        EXPECT_LE(unlocked, 0) << where << "\n" << dump;
        return;
    }
    EXPECT_GE(position, 1) << where << "\n" << dump;
    EXPECT_LE(position, 10) << where << "\n" << dump;
    EXPECT_EQ(unlocked, (scene - 2) * 10 + position - 1) << where << "\n" << dump;
}

constexpr int kShards = 6;

class CommitBoundaryKill : public ::testing::TestWithParam<int> {};

TEST_P(CommitBoundaryKill, EveryReopenedStoreHoldsWhatWasCommittedBeforeTheKill) {
    const Reference reference = RunReference();
    const int commits = static_cast<int>(reference.before.size());
    ASSERT_GT(commits, 10);
    ExpectWholeLevel(reference.end, "after the run");
    ASSERT_NE(reference.end.find("CurrentLevelUnlocked 0 2\n"), std::string::npos)
        << "picked level 2 and finished it\n"
        << reference.end;
    int kills = 0;
    for (int n = 1 + GetParam(); n <= commits; n += kShards) {
        const std::string where =
            "killed inside commit " + std::to_string(n) + " of " + std::to_string(commits);
        SCOPED_TRACE(where);
        ExpectWholeLevel(reference.before[static_cast<size_t>(n - 1)], where + " (reference)");
        engine::TempFolder folder;
        const std::filesystem::path file = engine::PrefsFileIn(folder.Path());
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            Play(file, n, -1);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        ++kills;

        engine::LogCapture log;
        engine::PreferenceStore store;
        ASSERT_TRUE(store.Open(file));
        EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning) + log.CountLevel(engine::LogLevel::Error), 0);
        store.Close();
        EXPECT_EQ(Dump(file), reference.before[static_cast<size_t>(n - 1)]);
    }
    std::printf("commit boundaries in the run: %d; kills in this shard: %d\n", commits, kills);
}

INSTANTIATE_TEST_SUITE_P(Shards, CommitBoundaryKill, ::testing::Range(0, kShards));

}  // namespace
