// A power cut as the file system may leave it: the write-ahead log cut short at any byte, its tail
// torn (garbage where the last pages were going), or the log gone. The store must always open as
// a valid store, and hold exactly the commits that lie complete in what is left.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <random>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "tests/support/temp_prefs.h"

namespace engine {
namespace {

constexpr int kCommits = 200;

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::uint32_t BigEndian(const std::string& bytes, size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// The write-ahead log's layout as SQLite documents it: a 32-byte header (page size at 8), then
// frames of a 24-byte header and one page; a frame whose header holds a database size at 4 ends
// a commit.
struct WalLayout {
    size_t frameSize = 0;
    std::vector<size_t> commitEnds;  // the byte offset where each commit's last frame ends

    explicit WalLayout(const std::string& wal) {
        frameSize = 24 + BigEndian(wal, 8);
        for (size_t at = 32; at + frameSize <= wal.size(); at += frameSize) {
            if (BigEndian(wal, at + 4) != 0)
                commitEnds.push_back(at + frameSize);
        }
    }
    int CommitsWithin(size_t bytes) const {
        return static_cast<int>(std::upper_bound(commitEnds.begin(), commitEnds.end(), bytes) -
                                commitEnds.begin());
    }
};

// Commit i (1-based) writes "Key<i>" = i and "Counter" = i together.
[[noreturn]] void WriteAndDie(const std::filesystem::path& file) {
    Log::SetConsoleEnabled(false);
    PreferenceStore store;
    if (!store.Open(file))
        _exit(2);
    for (int i = 1; i <= kCommits; ++i) {
        PreferenceStore::Batch batch(store);
        store.SetInt("Key" + std::to_string(i), i);
        store.SetInt("Counter", i);
    }
    // Every commit made (the writer thread's queue drained), then the power goes: no close, so the
    // log is never folded into the file.
    store.Flush();
    raise(SIGKILL);
    _exit(3);
}

TEST(PreferenceStorePowerLoss, ACutTornOrLostLogAlwaysOpensWithEveryCompleteCommit) {
    TempFolder source;
    const std::filesystem::path file = PrefsFileIn(source.Path());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        WriteAndDie(file);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    const std::string database = ReadBytes(file);
    const std::string wal = ReadBytes(file.string() + "-wal");
    const WalLayout layout(wal);
    // The log's first commit is the new file's table; each of the writer's follows.
    ASSERT_EQ(layout.CommitsWithin(wal.size()), 1 + kCommits) << "every commit is still in the log";

    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    enum Mode { Cut, Torn, Lost };
    int cases = 0;
    for (Mode mode : {Cut, Torn, Lost}) {
        for (int round = 0; round < (mode == Lost ? 1 : 60); ++round) {
            // Half of the cuts fall on a frame boundary, where a commit may have just ended.
            size_t keep = random() % (wal.size() + 1);
            if (round % 2 == 1)
                keep = std::min(wal.size(),
                                32 + (random() % (wal.size() / layout.frameSize + 1)) * layout.frameSize);
            std::string left = wal.substr(0, keep);
            if (mode == Torn) {
                while (left.size() < wal.size())
                    left += static_cast<char>(random());
            }
            const int expected = mode == Lost ? 0 : std::max(0, layout.CommitsWithin(keep) - 1);
            SCOPED_TRACE(std::string(mode == Cut    ? "cut"
                                     : mode == Torn ? "torn"
                                                    : "lost") +
                         " at " + std::to_string(keep) + " of " + std::to_string(wal.size()));

            TempFolder folder;
            const std::filesystem::path copy = PrefsFileIn(folder.Path());
            WriteBytes(copy, database);
            if (mode != Lost)
                WriteBytes(copy.string() + "-wal", left);
            LogCapture log;
            PreferenceStore store;
            ASSERT_TRUE(store.Open(copy));
            EXPECT_EQ(store.OpenStatus(), PrefsOpenStatus::Ok);
            EXPECT_EQ(log.CountLevel(LogLevel::Warning) + log.CountLevel(LogLevel::Error), 0);
            ASSERT_EQ(store.GetInt("Counter"), expected);
            ASSERT_EQ(store.Entries().size(), static_cast<size_t>(expected == 0 ? 0 : expected + 1));
            for (int i = 1; i <= expected; ++i)
                ASSERT_EQ(store.GetInt("Key" + std::to_string(i)), i);
            ++cases;
        }
    }
    std::printf("power cuts tried: %d over a log of %d commits\n", cases, kCommits);
}

}  // namespace
}  // namespace engine
