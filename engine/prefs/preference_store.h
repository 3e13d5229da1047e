#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// The three value types a key can hold. The order is the index of PrefValue.
enum class PrefType { Int = 0, Float = 1, String = 2 };

/// One stored value; its alternative is its type.
using PrefValue = std::variant<std::int32_t, float, std::string>;

/// One key with its value, as listed by PreferenceStore::Entries.
struct PrefEntry {
    std::string key;
    PrefValue value;

    PrefType Type() const { return static_cast<PrefType>(value.index()); }
};

/// "int", "float" or "string".
const char* PrefTypeName(PrefType type);
/// The value as text: decimal integer, shortest round-trip float, or the text itself.
std::string PrefValueText(const PrefValue& value);

/// Settings of a preference store.
struct PreferenceStoreSettings {
    /// How long a write waits for another process that holds the file's write lock before it fails.
    int busyTimeoutMs = 2000;
};

/// Typed key-value store kept in an SQLite file. Every write is its own committed, synced
/// transaction, durable when the call returns; reads come from an in-memory mirror. A write that
/// changes neither value nor type does not touch the file. A store without a file (never opened,
/// or the file could not be made to work) keeps its values in memory only. Thread-safe.
class PreferenceStore {
public:
    explicit PreferenceStore(PreferenceStoreSettings settings = {});
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// Opens (or creates, with its parent folders) the store file and loads it, closing any file
    /// open before. A file that cannot be opened or is damaged is renamed to
    /// "<file>.damaged-<time>" with a warning and a fresh store is created in its place. Returns
    /// false, with an error logged, when even that fails; the store then works in memory only.
    bool Open(const std::filesystem::path& file);
    /// Closes the file; the store becomes empty and memory-only.
    void Close();
    /// True while values are written to a file.
    bool IsPersistent() const;
    /// The file given to the last successful Open; empty while memory-only.
    std::filesystem::path File() const;

    /// Read a key; a key that is absent or holds another type reads 0, 0.0f or "".
    std::int32_t GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    std::string GetString(std::string_view key) const;
    /// The stored value of any type, or nothing when absent.
    std::optional<PrefValue> Find(std::string_view key) const;
    bool HasKey(std::string_view key) const;

    /// Create or replace a key (its type may change). A failed file write is logged; the value is
    /// still kept in memory and the next write of that key tries the file again.
    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Every key with its value, sorted by key (byte order).
    std::vector<PrefEntry> Entries() const;
    /// How many transactions this store has committed to its file since it was opened.
    std::uint64_t CommitCount() const;

private:
    struct Statement;
    enum class OpenResult { Ok, Damaged, Busy };

    OpenResult TryOpen(const std::filesystem::path& file, std::string& reason);
    bool CreateSchema(std::string& reason);
    bool CheckSchema(std::string& reason);
    bool LoadAll(std::string& reason);
    void CloseLocked();
    void Write(std::string_view key, PrefValue value);
    bool Exec(const char* sql, std::string& reason);
    bool RunWrite(Statement& statement, std::string_view what);

    PreferenceStoreSettings mSettings;
    mutable std::mutex mMutex;
    sqlite3* mDb = nullptr;
    std::filesystem::path mFile;
    std::map<std::string, PrefValue, std::less<>> mValues;
    // Keys whose file row may differ from the mirror because a write to the file failed.
    std::set<std::string, std::less<>> mUnsaved;
    std::unique_ptr<Statement> mUpsert;
    std::unique_ptr<Statement> mDelete;
    std::unique_ptr<Statement> mDeleteAll;
    std::uint64_t mCommits = 0;
};

/// The process-wide store the game reads and writes. Memory-only until SetPrefsFile opens a file.
PreferenceStore& Prefs();
/// Opens the process-wide store at file (see PreferenceStore::Open); an empty path closes it and
/// leaves it empty and memory-only (tests use this to start clean). Returns Open's result.
bool SetPrefsFile(const std::filesystem::path& file);
/// The store's file name under the data folder: "<data-dir>/saved_game.db".
std::filesystem::path PrefsFileIn(const std::filesystem::path& dataDir);

}  // namespace engine
