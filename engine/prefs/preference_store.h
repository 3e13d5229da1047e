#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

struct SalvagedValues;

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
    /// Commit on a writer thread of the store's own, so the caller never waits for the disk. Off
    /// where threads are not available: each commit is then made inside the write that asks for it.
    bool writerThread = true;
    /// Keys a damaged file is searched for one by one (the game's own keys): each is read where a
    /// scan of the table cannot reach it, and counted as lost when its row cannot be read.
    std::vector<std::string> knownKeys;
    /// Hold an advisory lock on the file's folder while the file is open, so a second game on the
    /// same folder is told and plays from memory instead of both overwriting one another.
    bool lockFolder = false;
    /// Called after every commit once it is durable, on the thread that made it (the writer thread
    /// unless writerThread is off): where a platform must sync the file system for a commit to
    /// last (a browser's storage), it does so here, before the next commit begins.
    std::function<void()> afterCommit;
};

/// How the last Open went, for messages and for callers that must tell the player.
enum class PrefsOpenStatus {
    Closed,       ///< never opened, or closed
    Ok,           ///< the file is in use
    Fresh,        ///< the file was not a valid store (or refused writes): moved aside, a fresh one in use
    Unavailable,  ///< the file could not be used now (full disk, permissions, read-only medium, in use
                  ///< by another process or another game on its folder): it is left as it is,
                  ///< values it held are read into memory
};

/// Typed key-value store kept in an SQLite file. Reads come from an in-memory mirror, which every
/// write changes at once. Every write is its own committed, synced transaction, unless it is made
/// inside a Batch, which commits all of its writes as one; the commits are made in the order of
/// the writes by a writer thread (see PreferenceStoreSettings::writerThread), so a write returns
/// before it is durable: Flush waits for them, and Close and every Open flush first. A kill loses
/// at most the writes not yet committed, never a committed one nor part of a group. A write that
/// changes neither value nor type does not touch the file. A store without a file (never opened,
/// or the file could not be made to work) keeps its values in memory only. Thread-safe; the writes
/// of other threads made while a batch is open join it.
class PreferenceStore {
public:
    /// Writes made while it lives are committed together after it ends (the outermost one, when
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
    /// integrity check, a folder in its place or in the place of its log, index or journal) or
    /// that refuses every write (its header forbids writing) is set aside as
    /// "<file>.damaged-<time>", with a warning naming how many keys were carried and how many lost:
    /// a fresh store holding every value that still reads is built under a temporary name and
    /// committed first, then the old file moved aside and the fresh one renamed into place, so a
    /// kill at any step leaves either the old file or the complete fresh one (a start that finds
    /// a complete fresh store finishes the switch). A file that cannot be used now (full disk, no
    /// permission, read-only medium, locked by another process, or a fresh store that cannot be
    /// written) stays untouched: its values are read into memory if they can be, a warning says
    /// so, and the store works in memory only until the next Open. Returns true when the store
    /// writes to the file.
    bool Open(const std::filesystem::path& file);
    /// Reads the store file into memory without changing anything on disk: no folder is made, no
    /// file moved, created or written (a file with a log is read through a private copy of both,
    /// so not even the log's index is made). A file whose creation was cut short reads as an
    /// empty store. The store stays memory-only. False, with the reason in error, when the file is
    /// absent or cannot be read as a store.
    bool OpenReadOnly(const std::filesystem::path& file, std::string& error);
    /// Flushes, then closes the file; the store becomes empty and memory-only.
    void Close();
    /// Waits until every write made before the call is committed to the file (or has failed, which
    /// is logged). Returns at once for a memory-only store.
    void Flush();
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
    /// Called inside every commit to the file, just before it is made durable, on the thread that
    /// commits (tests stop the process there to prove a kill at any commit loses nothing committed
    /// before). Kept across Open and Close; an empty function removes it.
    void SetBeforeCommit(std::function<void()> hook);
    /// Called before each step that changes the files while a damaged store is set aside (the
    /// fresh store's commit, each rename); tests stop the process there. Kept like the above.
    void SetBeforeFileStep(std::function<void()> hook);
    /// Replaces the settings; they take effect at the next Open.
    void SetSettings(PreferenceStoreSettings settings);

private:
    struct Statement;
    enum class OpenResult { Ok, Damaged, Unwritable, Unavailable, Busy };
    /// One write waiting for the file: an upsert (value set), a delete (no value), or a delete of
    /// every key (all, with the keys it removed).
    struct PendingWrite {
        std::string key;
        std::optional<PrefValue> value;
        bool all = false;
        std::vector<std::string> removed;
    };
    /// The writes of one commit: one write, or everything of a batch.
    struct CommitGroup {
        std::vector<PendingWrite> writes;
        bool batch = false;
    };

    OpenResult TryOpen(const std::filesystem::path& file, std::string& reason, SalvagedValues* salvaged);
    bool OpenLocked(const std::filesystem::path& file);
    bool SetAside(const std::filesystem::path& file, const std::string& reason, SalvagedValues& salvaged);
    bool FinishSetAside(const std::filesystem::path& file, std::filesystem::path& aside, std::string& error);
    bool BuildFresh(const std::filesystem::path& file,
                    const std::map<std::string, PrefValue, std::less<>>& values, std::string& error);
    bool MoveFoldersAside(const std::filesystem::path& file);
    bool LockFolder(const std::filesystem::path& file);
    bool LoadReadOnly(const std::filesystem::path& file, bool immutable, bool privateCopy,
                      std::string& reason);
    bool LoadAnyReadOnly(const std::filesystem::path& file, std::string& reason);
    bool CreateSchema(std::string& reason);
    bool CheckSchema(std::string& reason);
    bool LoadAll(std::string& reason);
    void CloseLocked();
    void ReleaseFolder();
    void StopWriter();
    void Write(std::string_view key, PrefValue value);
    void Queue(PendingWrite write, std::unique_lock<std::mutex>& lock);
    void Enqueue(CommitGroup group, std::unique_lock<std::mutex>& lock);
    void WriterLoop();
    bool CommitNext(std::unique_lock<std::mutex>& lock);
    bool CommitGroupToFile(const CommitGroup& group);
    bool Exec(const char* sql, std::string& reason);
    bool RunWrite(const PendingWrite& write, std::string& message);
    void WarnType(std::string_view key, const PrefValue& stored, const char* wanted) const;
    void BeginBatch();
    void EndBatch(std::unique_lock<std::mutex>& lock);
    static int CommitHook(void* self);
    static int FileStepHook(void* self);
    void FileStep();

    PreferenceStoreSettings mSettings;
    PreferenceStoreSettings mNextSettings;
    mutable std::mutex mMutex;
    // The connection: opened and closed by the caller of Open and Close; between them only the
    // committing thread uses it.
    sqlite3* mDb = nullptr;
    std::filesystem::path mFile;
    // The folder's lock (lockFolder), or -1.
    int mFolderLock = -1;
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
    std::function<void()> mBeforeFileStep;
    // Groups waiting for the file, in order; how many were queued and how many are settled.
    std::deque<CommitGroup> mQueue;
    std::uint64_t mQueued = 0;
    std::uint64_t mSettled = 0;
    bool mCommitting = false;
    std::condition_variable mWork;
    std::condition_variable mSettledChanged;
    std::thread mWriter;
    bool mStopWriter = false;
    // The open batch: nesting depth and the writes gathered for its one commit.
    int mBatchDepth = 0;
    CommitGroup mBatch;
};

/// The process-wide store the game reads and writes. Memory-only until SetPrefsFile opens a file.
PreferenceStore& Prefs();
/// Opens the process-wide store at file (see PreferenceStore::Open); an empty path closes it and
/// leaves it empty and memory-only (tests use this to start clean). Returns Open's result.
bool SetPrefsFile(const std::filesystem::path& file);
/// The store's file name under the data folder: "<data-dir>/saved_game.db".
std::filesystem::path PrefsFileIn(const std::filesystem::path& dataDir);

}  // namespace engine
