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
    /// Name of the SQLite file-system layer to use; empty for SQLite's default. Tests name a
    /// layer of their own that injects failures (a full disk, a refused open).
    std::string vfs;
};

/// How the last Open went, for messages and for callers that must tell the player.
enum class PrefsOpenStatus {
    Closed,       ///< never opened, or closed
    Ok,           ///< the file is in use
    Fresh,        ///< the file was not a valid store (or refused writes): moved aside, a fresh one in use
    Unavailable,  ///< the file could not be used now (full disk, permissions, read-only medium, in use
                  ///< by another process): it is left as it is, values it held are read into memory
};

/// Typed key-value store kept in an SQLite file. Every write is its own committed, synced
/// transaction, durable when the call returns, unless it is made inside a Batch, which commits all
/// of its writes as one; reads come from an in-memory mirror. A write that changes neither value
/// nor type does not touch the file. A store without a file (never opened, or the file could not
/// be made to work) keeps its values in memory only. Thread-safe; the writes of other threads made
/// while a batch is open join it.
class PreferenceStore {
public:
    /// Writes made while it lives are committed together when it ends (the outermost one, when
    /// batches nest): after a kill or a power loss the file holds all of them or none. A failed
    /// commit is logged and rolled back; the values stay in memory and the next write of each key
    /// tries the file again.
    class Batch {
    public:
        explicit Batch(PreferenceStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        PreferenceStore& mStore;
    };

    explicit PreferenceStore(PreferenceStoreSettings settings = {});
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// Opens (or creates, with its parent folders) the store file and loads it, closing any file
    /// open before. Only a file that is not a valid store (not a database, not ours, failing the
    /// integrity check) or that refuses every write (its header forbids writing) is renamed to
    /// "<file>.damaged-<time>", with a warning, and a fresh store created in its place (the values
    /// of a readable file are carried over). A file that cannot be used now (full disk, no
    /// permission, read-only medium, locked by another process) stays untouched: its values are
    /// read into memory if they can be, a warning says so, and the store works in memory only
    /// until the next Open. Returns true when the store writes to the file.
    bool Open(const std::filesystem::path& file);
    /// Reads the store file into memory without changing anything on disk: no folder is made, no
    /// file moved, created or written. The store stays memory-only. False, with the reason in
    /// error, when the file is absent or cannot be read as a store.
    bool OpenReadOnly(const std::filesystem::path& file, std::string& error);
    /// Closes the file; the store becomes empty and memory-only.
    void Close();
    /// True while values are written to a file.
    bool IsPersistent() const;
    /// How the last Open went.
    PrefsOpenStatus OpenStatus() const;
    /// The file given to the last successful Open; empty while memory-only.
    std::filesystem::path File() const;

    /// Read a key; a key that is absent or holds another type reads 0, 0.0f or "". Reading a key
    /// that holds another type logs a warning naming the key (once until the key is written).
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
    /// Called inside every commit to the file, just before it is made durable (tests stop the
    /// process there to prove a kill at any commit loses nothing committed before). Kept across
    /// Open and Close; an empty function removes it.
    void SetBeforeCommit(std::function<void()> hook);

private:
    struct Statement;
    enum class OpenResult { Ok, Damaged, Unwritable, Unavailable, Busy };

    OpenResult TryOpen(const std::filesystem::path& file, std::string& reason);
    bool LoadReadOnly(const std::filesystem::path& file, bool immutable, std::string& reason);
    bool CreateSchema(std::string& reason);
    bool CheckSchema(std::string& reason);
    bool LoadAll(std::string& reason);
    void CloseLocked();
    void Write(std::string_view key, PrefValue value);
    void WriteAllLocked();
    bool Exec(const char* sql, std::string& reason);
    bool RunWrite(Statement& statement, std::string_view what);
    void Saved(std::string_view key, bool ok);
    void WarnType(std::string_view key, const PrefValue& stored, const char* wanted) const;
    void BeginBatch();
    void EndBatch();
    static int CommitHook(void* self);

    PreferenceStoreSettings mSettings;
    mutable std::mutex mMutex;
    sqlite3* mDb = nullptr;
    std::filesystem::path mFile;
    PrefsOpenStatus mStatus = PrefsOpenStatus::Closed;
    std::map<std::string, PrefValue, std::less<>> mValues;
    // Keys whose file row may differ from the mirror because a write to the file failed.
    std::set<std::string, std::less<>> mUnsaved;
    // Keys already warned about for a read of another type.
    mutable std::set<std::string, std::less<>> mTypeWarned;
    std::unique_ptr<Statement> mUpsert;
    std::unique_ptr<Statement> mDelete;
    std::unique_ptr<Statement> mDeleteAll;
    std::uint64_t mCommits = 0;
    std::function<void()> mBeforeCommit;
    // The open batch: nesting depth, whether its transaction has begun, whether a write in it
    // failed, and the keys it wrote (unsaved if it cannot commit).
    int mBatchDepth = 0;
    bool mBatchBegun = false;
    bool mBatchFailed = false;
    std::set<std::string, std::less<>> mBatchKeys;
};

/// The process-wide store the game reads and writes. Memory-only until SetPrefsFile opens a file.
PreferenceStore& Prefs();
/// Opens the process-wide store at file (see PreferenceStore::Open); an empty path closes it and
/// leaves it empty and memory-only (tests use this to start clean). Returns Open's result.
bool SetPrefsFile(const std::filesystem::path& file);
/// The store's file name under the data folder: "<data-dir>/saved_game.db".
std::filesystem::path PrefsFileIn(const std::filesystem::path& dataDir);

}  // namespace engine
