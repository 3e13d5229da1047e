#include "engine/prefs/preference_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "engine/data/file_bytes.h"
#include "engine/log/log.h"
#include "engine/prefs/store_files.h"
#include "engine/prefs/store_salvage.h"

namespace engine {
namespace {

// Marks a file as ours, so another program's database is not mistaken for a store.
constexpr int kApplicationId = 0x4F525046;
constexpr const char* kTableSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL CHECK(type BETWEEN 0 AND 2), "
    "value NOT NULL) WITHOUT ROWID";
constexpr const char* kUpsertSql = "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)";
// The header of a store file; a saved game is small, a file past this is not one.
constexpr std::uintmax_t kMaxStoreBytes = 1u << 30;

// Decides whether Write may skip the file. Values of different types differ even when they look
// equal, such as integer 1 and float 1.
bool SameValue(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) {
        return false;
    }
    // Bitwise for floats: NaN must count as unchanged and -0 as a change from 0.
    if (const float* fa = std::get_if<float>(&a)) {
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    }
    return a == b;
}

// Runs a statement to its end and joins the first column of its rows with "; ". Returns SQLITE_OK
// or the error code.
int Query(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    // A failed prepare leaves the statement null and skips the loop, and finalizing null does
    // nothing, so the error code simply falls through to the return. Rows "a" and "b" come back as
    // "a; b"; a NULL column adds empty text.
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    out.clear();
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            out += out.empty() ? "" : "; ";
            out += text != nullptr ? reinterpret_cast<const char*>(text) : "";
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Binds a value for the upsert statement's third parameter; the statement must run before the
// value goes.
void BindValue(sqlite3_stmt* s, const PrefValue& value) {
    if (const std::int32_t* number = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(s, 3, *number);
    } else if (const float* real = std::get_if<float>(&value)) {
        // True only for NaN. The four bytes are bound as a blob, the form that LoadAll turns back
        // into a float.
        if (*real != *real) {
            // SQLite turns a NaN into NULL; keep its bits instead.
            sqlite3_bind_blob(s, 3, real, sizeof(float), SQLITE_STATIC);
        } else {
            sqlite3_bind_double(s, 3, *real);
        }
    } else {
        const std::string& text = std::get<std::string>(value);
        sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
}

void BindUpsert(sqlite3_stmt* s, std::string_view key, const PrefValue& value) {
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, static_cast<int>(value.index()));
    BindValue(s, value);
}

// What a failed SQLite call says about the file. Only an answer that proves the file is not a
// valid store counts as damage: any other failure may pass (space, permission, a lock), and a
// file moved aside on a guess is a saved game lost.
enum class FailureKind { Damaged, Busy, Unavailable };

// The low byte of an extended result code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and
// 517 & 0xff is 5, SQLITE_BUSY. A full disk or a missing permission ends in the default branch and
// so never causes a file to be moved.
FailureKind Classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
        case SQLITE_MISMATCH:
            return FailureKind::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return FailureKind::Busy;
        default:
            return FailureKind::Unavailable;
    }
}

// The two header bytes SQLite documents at offsets 18 and 19: the file format's write and read
// versions, 1 (rollback journal) or 2 (write-ahead log). A larger write version makes SQLite treat
// the file as read-only for good; nothing is wrong with the disk. Reads the bytes directly, so a
// file that SQLite would reject anyway needs no special case. Empty when the file has no header.
std::optional<std::pair<int, int>> HeaderVersions(const std::filesystem::path& file) {
    std::string bytes;
    std::string error;
    if (!ReadRegularFile(file, kMaxStoreBytes, bytes, error) || bytes.size() < 100 ||
        std::memcmp(bytes.data(), "SQLite format 3", 16) != 0) {
        return std::nullopt;
    }
    return std::pair{static_cast<unsigned char>(bytes[18]), static_cast<unsigned char>(bytes[19])};
}

// Integrity check lines that concern single rows the loader skips anyway (a type outside 0..2, a
// missing value): such a row costs its own key, never the whole store.
bool IsRowConstraintLine(std::string_view line) {
    return line.starts_with("CHECK constraint failed in prefs") || line.starts_with("NULL value in prefs.");
}

std::string KeysText(size_t count) {
    return std::to_string(count) + (count == 1 ? " key" : " keys");
}

// "carrying the 37 keys that still read; 2 lost (GameScore, ...)" for the set-aside message.
std::string CarriedText(const SalvagedValues& salvaged) {
    std::string text = salvaged.values.empty() ? " carrying no key (none could be read)"
                                               : " carrying the " + KeysText(salvaged.values.size()) +
                                                     " that could still be read";
    text += "; " + KeysText(salvaged.lost.size()) + " lost";
    if (!salvaged.lost.empty()) {
        text += " (";
        int shown = 0;
        for (const std::string& key : salvaged.lost) {
            if (shown == 5) {
                text += ", ...";
                break;
            }
            text += (shown++ == 0 ? "" : ", ") + key;
        }
        text += ")";
    }
    if (!salvaged.complete && !salvaged.values.empty())
        text += ", and any others on its unreadable pages";
    return text;
}

}  // namespace

const char* PrefTypeName(PrefType type) {
    switch (type) {
        case PrefType::Int:
            return "int";
        case PrefType::Float:
            return "float";
        case PrefType::String:
            return "string";
    }
    // Reached only by a number cast to PrefType that matches none of the cases.
    return "?";
}

// Numbers use the shortest text that reads back to the same value, whatever the locale: 0.1f gives
// "0.1". Strings are returned unquoted.
std::string PrefValueText(const PrefValue& value) {
    if (const std::string* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    char buffer[64];
    auto result = std::holds_alternative<float>(value)
                      ? std::to_chars(buffer, buffer + sizeof buffer, std::get<float>(value))
                      : std::to_chars(buffer, buffer + sizeof buffer, std::get<std::int32_t>(value));
    return std::string(buffer, result.ptr);
}

// Owns one prepared statement, so that early returns cannot leak it. Finalizing null is harmless,
// which covers a statement whose prepare failed or never ran.
struct PreferenceStore::Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

PreferenceStore::PreferenceStore(PreferenceStoreSettings settings)
    : mSettings(settings), mNextSettings(std::move(settings)) {}

PreferenceStore::~PreferenceStore() {
    Close();
}

void PreferenceStore::SetSettings(PreferenceStoreSettings settings) {
    std::lock_guard lock(mMutex);
    mNextSettings = std::move(settings);
}

bool PreferenceStore::Open(const std::filesystem::path& file) {
    Close();
    std::lock_guard lock(mMutex);
    mSettings = mNextSettings;
    const bool ok = OpenLocked(file);
    if (!ok) {
        // Memory-only: nothing of this session reaches the folder, so another game may have it.
        ReleaseFolder();
    }
    if (ok && mSettings.writerThread) {
        mStopWriter = false;
        mWriter = std::thread([this] { WriterLoop(); });
    }
    return ok;
}

bool PreferenceStore::OpenLocked(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            Log::Error("Preference store: cannot create the folder " + file.parent_path().string() + " (" +
                       ec.message() + "); keeping preferences in memory only");
            mStatus = PrefsOpenStatus::Unavailable;
            return false;
        }
    }
    if (mSettings.lockFolder && !LockFolder(file)) {
        std::string readError;
        const bool read = LoadAnyReadOnly(file, readError);
        Log::Warning("Preference store " + file.string() + ": another game is using the folder " +
                     file.parent_path().string() + "; this one plays from memory and saves nothing" +
                     (read ? " (the saved values were read)" : ""));
        mStatus = PrefsOpenStatus::Unavailable;
        return false;
    }
    bool fresh = false;
    if (std::filesystem::exists(WithSuffix(file, ".fresh"), ec)) {
        // A set-aside cut short after its fresh store was complete: finish the switch, so neither
        // the old file nor the carried values are lost.
        std::filesystem::path aside;
        std::string error;
        if (!FinishSetAside(file, aside, error)) {
            Log::Error("Preference store " + file.string() +
                       ": cannot finish setting a damaged store aside (" + error +
                       "); keeping preferences in memory only");
            LoadAnyReadOnly(WithSuffix(file, ".fresh"), error);
            mStatus = PrefsOpenStatus::Unavailable;
            return false;
        }
        Log::Warning("Preference store " + file.string() +
                     ": finished setting a damaged store aside, which a stop had interrupted" +
                     (aside.empty() ? std::string() : "; moved it to " + aside.string()));
        fresh = true;
    }
    if (!MoveFoldersAside(file)) {
        mStatus = PrefsOpenStatus::Unavailable;
        return false;
    }
    std::string reason;
    SalvagedValues salvaged;
    OpenResult result = TryOpen(file, reason, &salvaged);
    if (result == OpenResult::Ok) {
        mStatus = fresh ? PrefsOpenStatus::Fresh : PrefsOpenStatus::Ok;
        return true;
    }
    if (result == OpenResult::Busy || result == OpenResult::Unavailable) {
        // The file is not damaged: a full disk, a permission or another process is passing, so the
        // file must stay where the next start finds it. What it holds is still shown this session.
        std::string readError;
        const bool read = LoadAnyReadOnly(file, readError);
        Log::Warning("Preference store " + file.string() + " cannot be used now (" + reason +
                     "); the file is left as it is and preferences are kept in memory only this session" +
                     (read ? " (its values were read)" : ""));
        mStatus = PrefsOpenStatus::Unavailable;
        return false;
    }
    return SetAside(file, reason, salvaged);
}

bool PreferenceStore::LockFolder(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // Nothing to lock means nothing another game could share either; the open says the rest.
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        // A file system without locks cannot tell: play on as before locks existed.
        return !held;
    }
    mFolderLock = fd;
    return true;
}

bool PreferenceStore::MoveFoldersAside(const std::filesystem::path& file) {
    auto notAFile = [](const std::filesystem::path& path) {
        std::error_code ec;
        const std::filesystem::file_status status = std::filesystem::status(path, ec);
        return std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
    };
    // A folder (or a FIFO, a device) where the file or one of its journals belongs would make every
    // session play from memory: it is damage like any other, moved aside under its own name.
    for (std::string_view suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::filesystem::path path = WithSuffix(file, suffix);
        if (!notAFile(path))
            continue;
        std::string error;
        std::filesystem::path aside;
        if (suffix.empty()) {
            // The file's journals cannot belong to a folder: they go with it.
            aside = MoveAside(file, error);
        } else {
            aside = DamagedName(path);
            std::error_code ec;
            std::filesystem::rename(path, aside, ec);
            if (ec) {
                aside.clear();
                error = ec.message();
            }
            SyncFolder(file.parent_path());
        }
        if (aside.empty()) {
            Log::Error("Preference store: " + path.string() + " is not a file and cannot be moved aside (" +
                       error + "); keeping preferences in memory only");
            return false;
        }
        Log::Warning("Preference store: " + path.string() +
                     " is not a file (a folder or a device in its place); " + "moved it to " +
                     aside.string());
    }
    return true;
}

bool PreferenceStore::SetAside(const std::filesystem::path& file, const std::string& reason,
                               SalvagedValues& salvaged) {
    // The fresh store is complete and durable under a temporary name before anything of the old
    // one moves: at every step the folder holds the old file or the complete fresh one.
    const std::filesystem::path building = WithSuffix(file, ".fresh-new");
    const std::filesystem::path fresh = WithSuffix(file, ".fresh");
    std::error_code ec;
    std::filesystem::remove(building, ec);
    std::filesystem::remove(WithSuffix(building, "-journal"), ec);
    std::string error;
    if (!BuildFresh(building, salvaged.values, error)) {
        std::filesystem::remove(building, ec);
        std::filesystem::remove(WithSuffix(building, "-journal"), ec);
        Log::Error("Preference store " + file.string() + " is damaged (" + reason +
                   ") but no fresh store can be written (" + error +
                   "); the file is left as it is and preferences are kept in memory only this session");
        mValues = std::move(salvaged.values);
        mStatus = PrefsOpenStatus::Unavailable;
        return false;
    }
    FileStep();
    std::filesystem::rename(building, fresh, ec);
    SyncFolder(file.parent_path());
    std::filesystem::path aside;
    if (ec || !FinishSetAside(file, aside, error)) {
        Log::Error("Preference store " + file.string() + " is damaged (" + reason +
                   ") and cannot be moved aside (" + (ec ? ec.message() : error) +
                   "); keeping preferences in memory only");
        mValues = std::move(salvaged.values);
        mStatus = PrefsOpenStatus::Unavailable;
        return false;
    }
    Log::Warning("Preference store " + file.string() + " is damaged (" + reason + "); moved it to " +
                 aside.string() + " and started a fresh store" + CarriedText(salvaged));
    std::string openReason;
    if (TryOpen(file, openReason, nullptr) == OpenResult::Ok) {
        mStatus = PrefsOpenStatus::Fresh;
        return true;
    }
    CloseLocked();
    Log::Error("Preference store " + file.string() + " cannot be created (" + openReason +
               "); keeping preferences in memory only");
    mValues = std::move(salvaged.values);
    mStatus = PrefsOpenStatus::Unavailable;
    return false;
}

bool PreferenceStore::FinishSetAside(const std::filesystem::path& file, std::filesystem::path& aside,
                                     std::string& error) {
    aside.clear();
    if (AnyFileOf(file)) {
        aside = MoveAside(file, error, [this] { FileStep(); });
        if (aside.empty())
            return false;
    }
    std::error_code ec;
    std::filesystem::remove(WithSuffix(file, "-shm"), ec);
    FileStep();
    std::filesystem::rename(WithSuffix(file, ".fresh"), file, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    SyncFolder(file.parent_path());
    return true;
}

bool PreferenceStore::BuildFresh(const std::filesystem::path& file,
                                 const std::map<std::string, PrefValue, std::less<>>& values,
                                 std::string& error) {
    sqlite3* db = nullptr;
    const char* vfs = mSettings.vfs.empty() ? nullptr : mSettings.vfs.c_str();
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
    auto failed = [&](const char* what) {
        error = std::string(what) + ": " + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        if (db != nullptr && sqlite3_get_autocommit(db) == 0)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        return false;
    };
    if (rc != SQLITE_OK)
        return failed("open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_commit_hook(db, &PreferenceStore::FileStepHook, this);
    // A rollback journal, so the committed store is this one file, ready to be renamed.
    const std::string script =
        "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN IMMEDIATE; " + std::string(kTableSql) +
        "; PRAGMA application_id=" + std::to_string(kApplicationId) + "; PRAGMA user_version=1";
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed("create");
    sqlite3_stmt* upsert = nullptr;
    if (sqlite3_prepare_v2(db, kUpsertSql, -1, &upsert, nullptr) != SQLITE_OK)
        return failed("prepare");
    for (const auto& [key, value] : values) {
        BindUpsert(upsert, key, value);
        rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(upsert);
            return failed("write");
        }
    }
    sqlite3_finalize(upsert);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed("commit");
    rc = sqlite3_close_v2(db);
    db = nullptr;
    if (rc != SQLITE_OK) {
        error = std::string("close: ") + sqlite3_errstr(rc);
        return false;
    }
    return true;
}

PreferenceStore::OpenResult PreferenceStore::TryOpen(const std::filesystem::path& file, std::string& reason,
                                                     SalvagedValues* salvaged) {
    const char* vfs = mSettings.vfs.empty() ? nullptr : mSettings.vfs.c_str();
    int rc = sqlite3_open_v2(file.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
    // message: what SQLite said, read before any later call (a rollback) replaces it.
    auto fail = [&](int code, std::string what, std::string message) {
        reason = what + ": " + message;
        const FailureKind kind = Classify(code);
        if (kind == FailureKind::Damaged && salvaged != nullptr && mDb != nullptr)
            *salvaged = Salvage(mDb, mSettings.knownKeys);
        CloseLocked();
        switch (kind) {
            case FailureKind::Damaged:
                return OpenResult::Damaged;
            case FailureKind::Busy:
                return OpenResult::Busy;
            case FailureKind::Unavailable:
                break;
        }
        return OpenResult::Unavailable;
    };
    auto said = [&](int code) {
        return std::string(mDb != nullptr ? sqlite3_errmsg(mDb) : sqlite3_errstr(code));
    };
    if (rc != SQLITE_OK) {
        return fail(rc, "open", said(rc));
    }
    sqlite3_extended_result_codes(mDb, 1);
    sqlite3_busy_timeout(mDb, mSettings.busyTimeoutMs);
    if (sqlite3_db_readonly(mDb, "main") == 1) {
        // The file or its medium allows reading only: a permission, not damage. SQLite opened it
        // without an error, so it has no message of its own to give.
        return fail(SQLITE_READONLY, "open for writing", "the file or its medium allows reading only");
    }
    if (std::optional<std::pair<int, int>> versions = HeaderVersions(file)) {
        if (versions->second != 1 && versions->second != 2) {
            reason = "header read version " + std::to_string(versions->second);
            CloseLocked();
            return OpenResult::Damaged;
        }
        if (versions->first != 1 && versions->first != 2) {
            // Readable but never writable: read what it holds so a fresh store can carry it over.
            reason = "header write version " + std::to_string(versions->first) + " forbids writing";
            if (salvaged != nullptr)
                *salvaged = Salvage(mDb, mSettings.knownKeys);
            CloseLocked();
            return OpenResult::Unwritable;
        }
    }

    std::string journal;
    rc = Query(mDb, "PRAGMA journal_mode=WAL", journal);
    if (rc != SQLITE_OK) {
        return fail(rc, "journal mode", said(rc));
    }
    if (journal != "wal") {
        // Some file systems cannot share the log's index; a synced rollback journal is as durable.
        Log::Warning("Preference store " + file.string() +
                     ": write-ahead log unavailable, using journal mode " + journal);
    }
    // FULL syncs the log on every commit: a commit is durable when it returns.
    std::string ignored;
    rc = Query(mDb, "PRAGMA synchronous=FULL", ignored);
    if (rc != SQLITE_OK) {
        return fail(rc, "synchronous", said(rc));
    }
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(mDb, "PRAGMA integrity_check", -1, &check, nullptr);
    std::string verdict;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(check, 0);
            std::string_view line = text != nullptr ? reinterpret_cast<const char*>(text) : "";
            if (line != "ok" && !IsRowConstraintLine(line)) {
                verdict += verdict.empty() ? "" : "; ";
                verdict += line;
            }
        }
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_DONE) {
        return fail(rc, "integrity check", said(rc));
    }
    if (!verdict.empty()) {
        return fail(SQLITE_CORRUPT, "integrity check", verdict.substr(0, 200));
    }
    std::string objects;
    rc = Query(mDb, "SELECT count(*) FROM sqlite_schema", objects);
    if (rc != SQLITE_OK) {
        return fail(rc, "schema", said(rc));
    }
    if (objects == "0") {
        if (!CreateSchema(reason)) {
            // A new file that cannot take its table: the disk, not the file, is at fault.
            int code = sqlite3_extended_errcode(mDb);
            return fail(code == SQLITE_OK ? SQLITE_IOERR : code, "create", reason);
        }
    } else if (!CheckSchema(reason)) {
        CloseLocked();
        return OpenResult::Damaged;
    }

    mUpsert = std::make_unique<Statement>();
    mDelete = std::make_unique<Statement>();
    mDeleteAll = std::make_unique<Statement>();
    const std::pair<Statement*, const char*> statements[] = {
        {mUpsert.get(), kUpsertSql},
        {mDelete.get(), "DELETE FROM prefs WHERE key = ?1"},
        {mDeleteAll.get(), "DELETE FROM prefs"},
    };
    for (const auto& [statement, sql] : statements) {
        rc = sqlite3_prepare_v3(mDb, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement->stmt, nullptr);
        if (rc != SQLITE_OK) {
            return fail(rc, "prepare", said(rc));
        }
    }
    // A write that is rolled back proves the file takes writes now, before the game trusts it.
    if (!Exec("BEGIN IMMEDIATE; DELETE FROM prefs WHERE key = x'00'", ignored)) {
        const int code = sqlite3_extended_errcode(mDb);
        const std::string message = said(code);
        if (sqlite3_get_autocommit(mDb) == 0)
            Exec("ROLLBACK", ignored);
        return fail(code == SQLITE_OK ? SQLITE_IOERR : code, "test write", message);
    }
    if (!Exec("ROLLBACK", ignored)) {
        const int code = sqlite3_extended_errcode(mDb);
        return fail(code == SQLITE_OK ? SQLITE_IOERR : code, "test write", said(code));
    }
    if (!LoadAll(reason)) {
        const int code = sqlite3_extended_errcode(mDb);
        return fail(code, "reading", reason);
    }
    sqlite3_commit_hook(mDb, &PreferenceStore::CommitHook, this);
    mFile = file;
    return OpenResult::Ok;
}

int PreferenceStore::CommitHook(void* self) {
    auto* store = static_cast<PreferenceStore*>(self);
    std::function<void()> hook;
    {
        std::lock_guard lock(store->mMutex);
        hook = store->mBeforeCommit;
    }
    if (hook) {
        hook();
    }
    return 0;
}

int PreferenceStore::FileStepHook(void* self) {
    static_cast<PreferenceStore*>(self)->FileStep();
    return 0;
}

void PreferenceStore::FileStep() {
    // Runs inside Open, which holds the lock.
    if (mBeforeFileStep) {
        mBeforeFileStep();
    }
}

bool PreferenceStore::LoadReadOnly(const std::filesystem::path& file, bool immutable, bool privateCopy,
                                   std::string& reason) {
    mValues.clear();
    mUnsaved.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        reason = "no store file";
        return false;
    }
    // A URI so the file name needs no escaping rules of its own: every byte but the unreserved
    // ones is percent-encoded.
    std::string uri = "file:";
    for (unsigned char c : std::filesystem::absolute(file, ec).string()) {
        if (std::isalnum(c) != 0 || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    uri += immutable ? "?mode=ro&immutable=1" : "?mode=ro";
    // A private copy lies in a temporary folder of its own, not where the store's layer applies.
    const char* vfs = mSettings.vfs.empty() || privateCopy ? nullptr : mSettings.vfs.c_str();
    int rc = sqlite3_open_v2(uri.c_str(), &mDb, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, vfs);
    bool ok = rc == SQLITE_OK;
    if (ok) {
        sqlite3_extended_result_codes(mDb, 1);
        sqlite3_busy_timeout(mDb, mSettings.busyTimeoutMs);
        std::string objects;
        std::string id;
        if (Query(mDb, "SELECT count(*) FROM sqlite_schema", objects) == SQLITE_OK && objects == "0" &&
            Query(mDb, "PRAGMA application_id", id) == SQLITE_OK && id == "0") {
            // A file whose creation was cut short before its table: the game starts it as new.
            ok = true;
        } else if (CheckSchema(reason)) {
            ok = LoadAll(reason);
            if (!ok) {
                // A damaged page: show what still reads, key by key.
                SalvagedValues salvaged = Salvage(mDb, mSettings.knownKeys);
                mValues = std::move(salvaged.values);
                ok = !mValues.empty();
            }
        } else {
            ok = false;
        }
    } else {
        reason = std::string("open: ") + (mDb != nullptr ? sqlite3_errmsg(mDb) : sqlite3_errstr(rc));
    }
    if (mDb != nullptr) {
        sqlite3_close_v2(mDb);
        mDb = nullptr;
    }
    mUnsaved.clear();
    if (!ok) {
        mValues.clear();
    }
    return ok;
}

bool PreferenceStore::LoadAnyReadOnly(const std::filesystem::path& file, std::string& reason) {
    std::error_code ec;
    const std::filesystem::path log = WithSuffix(file, "-wal");
    // A log without a header holds no commit.
    if (!std::filesystem::is_regular_file(log, ec) || std::filesystem::file_size(log, ec) < 32 || ec) {
        // Without a log the file holds every commit: read it as it is, so not even the log's
        // index is created.
        return LoadReadOnly(file, true, false, reason);
    }
    // The commits in the log are only readable through its index, which reading would create
    // beside the file (impossible in a read-only folder, and a change on disk): read a private
    // copy of both instead.
    ScratchFolder scratch;
    if (scratch.Path().empty()) {
        reason = "no temporary folder for a private copy";
    } else {
        const std::filesystem::path copy = CopyStoreWithLog(file, scratch.Path(), reason);
        if (!copy.empty() && LoadReadOnly(copy, false, true, reason)) {
            return true;
        }
    }
    // No room for a copy: the file alone still holds every commit up to its last checkpoint.
    std::string alone;
    return LoadReadOnly(file, true, false, alone);
}

bool PreferenceStore::OpenReadOnly(const std::filesystem::path& file, std::string& error) {
    Close();
    std::lock_guard lock(mMutex);
    mSettings = mNextSettings;
    return LoadAnyReadOnly(file, error);
}

// Runs one or more statements and stops at the first that fails, so a caller whose script begins a
// transaction must roll back itself. SQLite allocates the message, which is why sqlite3_free
// releases it.
bool PreferenceStore::Exec(const char* sql, std::string& reason) {
    char* message = nullptr;
    if (sqlite3_exec(mDb, sql, nullptr, nullptr, &message) == SQLITE_OK) {
        return true;
    }
    reason = std::string(sql) + ": " + (message != nullptr ? message : "failed");
    sqlite3_free(message);
    return false;
}

bool PreferenceStore::CreateSchema(std::string& reason) {
    std::string script = "BEGIN IMMEDIATE; " + std::string(kTableSql) +
                         "; PRAGMA application_id=" + std::to_string(kApplicationId) +
                         "; PRAGMA user_version=1; COMMIT";
    if (Exec(script.c_str(), reason)) {
        return true;
    }
    std::string ignored;
    if (sqlite3_get_autocommit(mDb) == 0) {
        Exec("ROLLBACK", ignored);
    }
    return false;
}

// Both the application id and the exact table text must match. Needs an open connection and
// changes nothing.
bool PreferenceStore::CheckSchema(std::string& reason) {
    std::string id;
    std::string table;
    int rc = Query(mDb, "PRAGMA application_id", id);
    if (rc == SQLITE_OK) {
        rc = Query(mDb, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", table);
    }
    if (rc != SQLITE_OK) {
        reason = std::string("schema: ") + sqlite3_errmsg(mDb);
        return false;
    }
    if (id != std::to_string(kApplicationId) || table != kTableSql) {
        reason = "not a preference store";
        return false;
    }
    return true;
}

bool PreferenceStore::LoadAll(std::string& reason) {
    Statement select;
    int rc = sqlite3_prepare_v2(mDb, "SELECT key, type, value FROM prefs", -1, &select.stmt, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(select.stmt);
        if (rc != SQLITE_ROW) {
            break;
        }
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0));
        std::string key(keyText != nullptr ? keyText : "", sqlite3_column_bytes(select.stmt, 0));
        if (std::optional<PrefValue> value = DecodeStoredValue(select.stmt, 1)) {
            mValues[key] = std::move(*value);
        } else {
            // The row stays in the file until the key is written or deleted.
            Log::Warning("Preference store: ignored key \"" + key + "\" with an unreadable value");
            mUnsaved.insert(key);
        }
    }
    if (rc != SQLITE_DONE) {
        reason = std::string("reading: ") + sqlite3_errmsg(mDb);
        return false;
    }
    return true;
}

void PreferenceStore::Close() {
    StopWriter();
    std::lock_guard lock(mMutex);
    CloseLocked();
    ReleaseFolder();
}

void PreferenceStore::StopWriter() {
    {
        std::lock_guard lock(mMutex);
        if (!mWriter.joinable()) {
            return;
        }
        mStopWriter = true;
    }
    // The writer commits what is queued before it ends.
    mWork.notify_all();
    mWriter.join();
    std::lock_guard lock(mMutex);
    mWriter = std::thread();
    mStopWriter = false;
    mSettledChanged.notify_all();
}

void PreferenceStore::ReleaseFolder() {
    if (mFolderLock >= 0) {
        close(mFolderLock);
        mFolderLock = -1;
    }
}

void PreferenceStore::CloseLocked() {
    mBatch = {};
    mQueue.clear();
    mSettled = mQueued;
    mUpsert.reset();
    mDelete.reset();
    mDeleteAll.reset();
    if (mDb != nullptr) {
        sqlite3_close_v2(mDb);
        mDb = nullptr;
    }
    mFile.clear();
    mValues.clear();
    mUnsaved.clear();
    mTypeWarned.clear();
    mCommits = 0;
    mStatus = PrefsOpenStatus::Closed;
}

void PreferenceStore::Flush() {
    std::unique_lock lock(mMutex);
    const std::uint64_t target = mQueued;
    mSettledChanged.wait(lock, [&] { return mSettled >= target || !mWriter.joinable(); });
}

bool PreferenceStore::IsPersistent() const {
    std::lock_guard lock(mMutex);
    return mDb != nullptr;
}

PrefsOpenStatus PreferenceStore::OpenStatus() const {
    std::lock_guard lock(mMutex);
    return mStatus;
}

std::filesystem::path PreferenceStore::File() const {
    std::lock_guard lock(mMutex);
    return mFile;
}

// Returns a copy, which stays valid after the lock is released and the map changes.
std::optional<PrefValue> PreferenceStore::Find(std::string_view key) const {
    std::lock_guard lock(mMutex);
    auto it = mValues.find(key);
    if (it == mValues.end()) {
        return std::nullopt;
    }
    return it->second;
}

// Warns once for a key, so a read repeated every frame does not flood the log. The cast relies on
// PrefType numbering its values in the order of PrefValue's alternatives.
void PreferenceStore::WarnType(std::string_view key, const PrefValue& stored, const char* wanted) const {
    if (mTypeWarned.find(key) != mTypeWarned.end()) {
        return;
    }
    mTypeWarned.emplace(key);
    Log::Warning("Preference store: key \"" + std::string(key) + "\" holds a " +
                 PrefTypeName(static_cast<PrefType>(stored.index())) + ", read as " + wanted + " it gives " +
                 (std::string_view(wanted) == "string" ? "\"\"" : "0"));
}

// A missing key and a value of another type both give 0, and only the latter warns. Nothing is
// converted: a stored float 3 reads as 0 here.
std::int32_t PreferenceStore::GetInt(std::string_view key) const {
    std::lock_guard lock(mMutex);
    auto it = mValues.find(key);
    if (it == mValues.end()) {
        return 0;
    }
    if (const std::int32_t* value = std::get_if<std::int32_t>(&it->second)) {
        return *value;
    }
    WarnType(key, it->second, "int");
    return 0;
}

float PreferenceStore::GetFloat(std::string_view key) const {
    std::lock_guard lock(mMutex);
    auto it = mValues.find(key);
    if (it == mValues.end()) {
        return 0.0f;
    }
    if (const float* value = std::get_if<float>(&it->second)) {
        return *value;
    }
    WarnType(key, it->second, "float");
    return 0.0f;
}

std::string PreferenceStore::GetString(std::string_view key) const {
    std::lock_guard lock(mMutex);
    auto it = mValues.find(key);
    if (it == mValues.end()) {
        return {};
    }
    if (const std::string* value = std::get_if<std::string>(&it->second)) {
        return *value;
    }
    WarnType(key, it->second, "string");
    return {};
}

// False for a key whose stored row was unreadable, since such keys are kept in mUnsaved only.
bool PreferenceStore::HasKey(std::string_view key) const {
    std::lock_guard lock(mMutex);
    return mValues.find(key) != mValues.end();
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    Write(key, value);
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    Write(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Write(key, std::string(value));
}

void PreferenceStore::Write(std::string_view key, PrefValue value) {
    std::unique_lock lock(mMutex);
    auto it = mValues.find(key);
    bool unsaved = mUnsaved.find(key) != mUnsaved.end();
    if (it != mValues.end() && SameValue(it->second, value) && !unsaved) {
        return;
    }
    if (auto warned = mTypeWarned.find(key); warned != mTypeWarned.end()) {
        mTypeWarned.erase(warned);
    }
    if (it == mValues.end()) {
        it = mValues.emplace(std::string(key), value).first;
    } else {
        it->second = value;
    }
    if (mDb == nullptr) {
        return;
    }
    Queue({std::string(key), std::move(value), false, {}}, lock);
}

void PreferenceStore::DeleteKey(std::string_view key) {
    std::unique_lock lock(mMutex);
    auto it = mValues.find(key);
    if (it == mValues.end() && mUnsaved.find(key) == mUnsaved.end()) {
        return;
    }
    if (it != mValues.end()) {
        mValues.erase(it);
    }
    if (mDb == nullptr) {
        return;
    }
    Queue({std::string(key), std::nullopt, false, {}}, lock);
}

void PreferenceStore::DeleteAll() {
    std::unique_lock lock(mMutex);
    if (mValues.empty() && mUnsaved.empty()) {
        return;
    }
    PendingWrite write;
    write.all = true;
    for (const auto& [key, value] : mValues) {
        write.removed.push_back(key);
    }
    write.removed.insert(write.removed.end(), mUnsaved.begin(), mUnsaved.end());
    mValues.clear();
    mTypeWarned.clear();
    if (mDb == nullptr) {
        return;
    }
    Queue(std::move(write), lock);
}

void PreferenceStore::Queue(PendingWrite write, std::unique_lock<std::mutex>& lock) {
    if (mBatchDepth == 0) {
        CommitGroup group;
        group.writes.push_back(std::move(write));
        Enqueue(std::move(group), lock);
        return;
    }
    std::vector<PendingWrite>& writes = mBatch.writes;
    if (write.all) {
        // Everything the batch wrote before is deleted with the rest.
        for (PendingWrite& earlier : writes) {
            if (!earlier.all) {
                write.removed.push_back(earlier.key);
            }
        }
        writes.clear();
    } else {
        // Only the last value of a key reaches the file; an earlier one goes unless a delete of
        // every key lies between them.
        for (auto earlier = writes.rbegin(); earlier != writes.rend() && !earlier->all; ++earlier) {
            if (earlier->key == write.key) {
                writes.erase(std::next(earlier).base());
                break;
            }
        }
    }
    writes.push_back(std::move(write));
}

void PreferenceStore::Enqueue(CommitGroup group, std::unique_lock<std::mutex>& lock) {
    mQueue.push_back(std::move(group));
    ++mQueued;
    if (mWriter.joinable()) {
        mWork.notify_one();
        return;
    }
    // Without a writer thread the commit is made here, before the write returns.
    while (!mQueue.empty() && !mCommitting) {
        CommitNext(lock);
    }
}

void PreferenceStore::WriterLoop() {
    std::unique_lock lock(mMutex);
    for (;;) {
        mWork.wait(lock, [this] { return !mQueue.empty() || mStopWriter; });
        if (mQueue.empty()) {
            return;
        }
        CommitNext(lock);
    }
}

bool PreferenceStore::CommitNext(std::unique_lock<std::mutex>& lock) {
    CommitGroup group = std::move(mQueue.front());
    mQueue.pop_front();
    mCommitting = true;
    // The disk is slow: the game reads and writes the mirror meanwhile.
    lock.unlock();
    const bool ok = CommitGroupToFile(group);
    if (ok && mSettings.afterCommit) {
        mSettings.afterCommit();
    }
    lock.lock();
    for (const PendingWrite& write : group.writes) {
        std::vector<std::string_view> keys(write.removed.begin(), write.removed.end());
        if (!write.all) {
            keys.push_back(write.key);
        }
        for (std::string_view key : keys) {
            if (ok) {
                if (auto it = mUnsaved.find(key); it != mUnsaved.end()) {
                    mUnsaved.erase(it);
                }
            } else {
                mUnsaved.emplace(key);
            }
        }
    }
    if (ok) {
        ++mCommits;
    }
    ++mSettled;
    mCommitting = false;
    mSettledChanged.notify_all();
    return ok;
}

bool PreferenceStore::RunWrite(const PendingWrite& write, std::string& message) {
    Statement& statement = write.all ? *mDeleteAll : write.value ? *mUpsert : *mDelete;
    sqlite3_stmt* s = statement.stmt;
    if (write.value) {
        BindUpsert(s, write.key, *write.value);
    } else if (!write.all) {
        sqlite3_bind_text(s, 1, write.key.data(), static_cast<int>(write.key.size()), SQLITE_STATIC);
    }
    const int rc = sqlite3_step(s);
    message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(mDb);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE;
}

bool PreferenceStore::CommitGroupToFile(const CommitGroup& group) {
    auto what = [](const PendingWrite& write) {
        return write.all ? std::string("delete every key")
                         : (write.value ? "write \"" : "delete \"") + write.key + "\"";
    };
    std::string message;
    if (!group.batch) {
        // One write outside a batch is its own transaction.
        if (RunWrite(group.writes.front(), message)) {
            return true;
        }
        Log::Error("Preference store " + mFile.string() + ": could not " + what(group.writes.front()) + " (" +
                   message + ")");
        return false;
    }
    std::string failure;
    if (!Exec("BEGIN IMMEDIATE", failure)) {
        Log::Error("Preference store " + mFile.string() + ": could not begin a batch of " +
                   std::to_string(group.writes.size()) + " writes (" + failure + ")");
        return false;
    }
    for (const PendingWrite& write : group.writes) {
        if (!RunWrite(write, message)) {
            failure = "could not " + what(write) + ": " + message;
            break;
        }
    }
    if (failure.empty() && Exec("COMMIT", failure)) {
        return true;
    }
    Log::Error("Preference store " + mFile.string() + ": could not commit a batch of " +
               std::to_string(group.writes.size()) + " writes (" + failure + ")");
    std::string ignored;
    if (sqlite3_get_autocommit(mDb) == 0) {
        Exec("ROLLBACK", ignored);
    }
    return false;
}

void PreferenceStore::BeginBatch() {
    ++mBatchDepth;
}

void PreferenceStore::EndBatch(std::unique_lock<std::mutex>& lock) {
    if (--mBatchDepth > 0 || mBatch.writes.empty()) {
        return;
    }
    CommitGroup group = std::move(mBatch);
    mBatch = {};
    group.batch = true;
    Enqueue(std::move(group), lock);
}

// The lock is held only while the depth changes, not for the life of the batch, since the writes
// in between lock for themselves. Writes from other threads in that time join the same batch. The
// store must outlive this object.
PreferenceStore::Batch::Batch(PreferenceStore& store) : mStore(store) {
    std::lock_guard lock(mStore.mMutex);
    mStore.BeginBatch();
}

PreferenceStore::Batch::~Batch() {
    std::unique_lock lock(mStore.mMutex);
    mStore.EndBatch(lock);
}

// A snapshot in ascending key order, as the map keeps it.
std::vector<PrefEntry> PreferenceStore::Entries() const {
    std::lock_guard lock(mMutex);
    std::vector<PrefEntry> entries;
    entries.reserve(mValues.size());
    for (const auto& [key, value] : mValues) {
        entries.push_back({key, value});
    }
    return entries;
}

// Counts successful single writes and batch commits since the last open or close; creating the
// table is not included.
std::uint64_t PreferenceStore::CommitCount() const {
    std::lock_guard lock(mMutex);
    return mCommits;
}

void PreferenceStore::SetBeforeCommit(std::function<void()> hook) {
    std::lock_guard lock(mMutex);
    mBeforeCommit = std::move(hook);
}

void PreferenceStore::SetBeforeFileStep(std::function<void()> hook) {
    std::lock_guard lock(mMutex);
    mBeforeFileStep = std::move(hook);
}

// Built on first use. Until a file is opened it works in memory, and opening one discards what was
// set before.
PreferenceStore& Prefs() {
    static PreferenceStore store;
    return store;
}

// An empty path closes the store, dropping its values, and returns false because nothing persists.
bool SetPrefsFile(const std::filesystem::path& file) {
    if (file.empty()) {
        Prefs().Close();
        return false;
    }
    return Prefs().Open(file);
}

std::filesystem::path PrefsFileIn(const std::filesystem::path& dataDir) {
    return dataDir / "saved_game.db";
}

}  // namespace engine
