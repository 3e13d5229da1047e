#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>

namespace engine {

/// Counts commits seen by an independent connection to a store file, so a check does not trust
/// the store itself.
class FileCommits {
public:
    explicit FileCommits(const std::filesystem::path& file) { sqlite3_open(file.c_str(), &mDb); }
    ~FileCommits() { sqlite3_close(mDb); }
    FileCommits(const FileCommits&) = delete;
    FileCommits& operator=(const FileCommits&) = delete;

    /// Changes whenever another connection commits.
    std::int64_t DataVersion() const {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(mDb, "PRAGMA data_version", -1, &stmt, nullptr);
        sqlite3_step(stmt);
        std::int64_t version = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return version;
    }
    sqlite3* Db() const { return mDb; }

private:
    sqlite3* mDb = nullptr;
};

}  // namespace engine
