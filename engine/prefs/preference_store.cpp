/*
 * Keeps typed key-value preferences in a map in memory and mirrors changes to one SQLite table
 * when a database is open. Reads are answered from the map alone; a write changes the map first
 * and then runs a prepared statement, and a key whose write fails is remembered in mUnsaved so
 * that setting it again retries. Opening sorts failures into damage, which moves the file aside
 * and starts afresh, and passing trouble, which leaves the file and works in memory. Public
 * methods take mMutex, while the Locked, batch and loading helpers expect it to be held already.
 */
#include "engine/prefs/preference_store.h"

#include <sqlite3.h>

#include <bit>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>

#include "engine/log/log.h"

namespace engine {
namespace {

// Marks a file as ours, so another program's database is not mistaken for a store.
constexpr int kApplicationId = 0x4F525046;
// SQLite keeps this text in its schema table and CheckSchema compares it character for character,
// so even a changed space would make existing stores be treated as damaged. The bounds 0 to 2 are
// the indices of PrefValue's alternatives: integer, float, string.
constexpr const char* kTableSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL CHECK(type BETWEEN 0 AND 2), "
    "value NOT NULL) WITHOUT ROWID";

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

// The UTC time as text that sorts by age when used in file names. Its 15 characters and terminator
// fit the buffer.
std::string Stamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

// Appends to the whole name, since SQLite names its side files that way: "a.db" gives "a.db-wal",
// not "a-wal".
std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
    return std::filesystem::path(file.string() + std::string(suffix));
}

// True also when only a leftover log or journal exists, because SQLite could apply that to a new
// file of the same name. A lookup that fails counts as absent.
bool AnyFileOf(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::exists(file, ec) || std::filesystem::exists(WithSuffix(file, "-wal"), ec) ||
           std::filesystem::exists(WithSuffix(file, "-journal"), ec);
}

// Renames the store and its journals out of the way (a stale write-ahead log left next to a
// fresh file would be replayed into it). Returns the new name, or empty when the rename failed.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string& error) {
    std::string base = file.string() + ".damaged-" + Stamp();
    std::filesystem::path aside = base;
    std::error_code ec;
    // Two moves within one second would collide, so the second name gets "-2", the next "-3". A
    // candidate is also refused when only its log or journal exists.
    for (int n = 2; AnyFileOf(aside); ++n) {
        aside = base + "-" + std::to_string(n);
    }
    if (std::filesystem::exists(file, ec)) {
        std::filesystem::rename(file, aside, ec);
        if (ec) {
            error = ec.message();
            return {};
        }
    }
    // The log and journal take the new base name too, so SQLite still finds them beside the moved
    // file and commits held only in the log stay readable.
    for (std::string_view journal : {"-wal", "-journal"}) {
        std::filesystem::path from = WithSuffix(file, journal);
        if (std::filesystem::exists(from, ec)) {
            std::filesystem::rename(from, WithSuffix(aside, journal), ec);
            if (ec) {
                error = ec.message();
                return {};
            }
        }
    }
    // The shared-memory file is just an index that SQLite rebuilds from the log, so it is deleted
    // rather than kept, and a failure here does not matter.
    std::filesystem::remove(WithSuffix(file, "-shm"), ec);
    return aside;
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

PreferenceStore::PreferenceStore(PreferenceStoreSettings settings) : mSettings(std::move(settings)) {}

PreferenceStore::~PreferenceStore() {
    Close();
}

// Tries the file once, and a second time only after moving a damaged or unwritable one aside. True
// means writes reach a file; false leaves a usable store in memory, with whatever values could be
// read. Values held before the call are dropped, and the lock is held throughout so no reader sees
// a half-opened store.
bool PreferenceStore::Open(const std::filesystem::path& file) {
    std::lock_guard lock(mMutex);
    CloseLocked();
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
    std::string reason;
    OpenResult result = TryOpen(file, reason);
    if (result == OpenResult::Ok) {
        mStatus = PrefsOpenStatus::Ok;
        return true;
    }
    if (result == OpenResult::Busy || result == OpenResult::Unavailable) {
        // The file is not damaged: a full disk, a permission or another process is passing, so the
        // file must stay where the next start finds it. What it holds is still shown this session.
        std::string readError;
        // The first attempt reads through the log and so sees the newest commits. The second needs
        // neither locks nor the log's index, which helps where these cannot be had, but it may
        // miss commits still in the log.
        const bool read = LoadReadOnly(file, false, readError) || LoadReadOnly(file, true, readError);
        Log::Warning("Preference store " + file.string() + " cannot be used now (" + reason +
                     "); the file is left as it is and preferences are kept in memory only this session" +
                     (read ? " (its values were read)" : ""));
        mStatus = PrefsOpenStatus::Unavailable;
        return false;
    }
    // Damaged or refusing writes: keep it aside for inspection and start a fresh store, carrying
    // over whatever values could be read from it.
    std::map<std::string, PrefValue, std::less<>> carried;
    // TryOpen leaves values behind only for this result. They must be taken out before
    // CloseLocked, which empties mValues.
    if (result == OpenResult::Unwritable) {
        carried.swap(mValues);
    }
    CloseLocked();
    if (AnyFileOf(file)) {
        std::string error;
        std::filesystem::path aside = MoveAside(file, error);
        if (aside.empty()) {
            Log::Error("Preference store " + file.string() + " is damaged (" + reason +
                       ") and cannot be moved aside (" + error + "); keeping preferences in memory only");
            // Without a file the carried values still serve this session. The status is set last
            // because CloseLocked has reset it to Closed.
            mValues.swap(carried);
            mStatus = PrefsOpenStatus::Unavailable;
            return false;
        }
        Log::Warning(
            "Preference store " + file.string() + " is damaged (" + reason + "); moved it to " +
            aside.string() + " and started a fresh store" +
            (carried.empty() ? "" : " with the " + std::to_string(carried.size()) + " values it held"));
        // The name is free now, so this attempt creates an empty database instead of meeting the
        // old one.
        result = TryOpen(file, reason);
        if (result == OpenResult::Ok) {
            mStatus = PrefsOpenStatus::Fresh;
            // The carried values go to the new file in one transaction. If that fails, the open
            // still succeeds: the values stay in memory and their keys are marked unsaved.
            if (!carried.empty()) {
                mValues.swap(carried);
                WriteAllLocked();
            }
            return true;
        }
        CloseLocked();
    }
    Log::Error("Preference store " + file.string() + " cannot be created (" + reason +
               "); keeping preferences in memory only");
    mValues.swap(carried);
    mStatus = PrefsOpenStatus::Unavailable;
    return false;
}

namespace {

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
    std::ifstream in(file, std::ios::binary);
    char header[100];
    // The 16 compared bytes are the 15 visible characters and the zero that ends them. A new,
    // still empty file fails the read and gives no versions.
    if (!in.read(header, sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0) {
        return std::nullopt;
    }
    return std::pair{static_cast<unsigned char>(header[18]), static_cast<unsigned char>(header[19])};
}

// Integrity check lines that concern single rows the loader skips anyway (a type outside 0..2, a
// missing value): such a row costs its own key, never the whole store.
bool IsRowConstraintLine(std::string_view line) {
    return line.starts_with("CHECK constraint failed in prefs") || line.starts_with("NULL value in prefs.");
}

}  // namespace

// Opens the file, checks it, creates the table if there is none, prepares the statements and loads
// the values, in that order. Except for Ok and Unwritable, each result leaves the store closed and
// emptied, with the cause in reason.
PreferenceStore::OpenResult PreferenceStore::TryOpen(const std::filesystem::path& file, std::string& reason) {
    // An empty setting becomes null, which selects SQLite's default file layer.
    const char* vfs = mSettings.vfs.empty() ? nullptr : mSettings.vfs.c_str();
    int rc = sqlite3_open_v2(file.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
    // The message is copied before CloseLocked, since it belongs to the connection being closed. A
    // failed open usually still returns a handle that has to be closed, so this path serves that
    // case too.
    auto fail = [&](int code, std::string what) {
        reason = what + ": " + (mDb != nullptr ? sqlite3_errmsg(mDb) : sqlite3_errstr(code));
        CloseLocked();
        switch (Classify(code)) {
            case FailureKind::Damaged:
                return OpenResult::Damaged;
            case FailureKind::Busy:
                return OpenResult::Busy;
            case FailureKind::Unavailable:
                break;
        }
        return OpenResult::Unavailable;
    };
    if (rc != SQLITE_OK) {
        return fail(rc, "open");
    }
    sqlite3_extended_result_codes(mDb, 1);
    // Set before the first statement, so that a lock held by another process is waited for instead
    // of failing the journal change at once.
    sqlite3_busy_timeout(mDb, mSettings.busyTimeoutMs);
    if (sqlite3_db_readonly(mDb, "main") == 1) {
        // The file or its medium allows reading only: a permission, not damage.
        return fail(SQLITE_READONLY, "open for writing");
    }
    if (std::optional<std::pair<int, int>> versions = HeaderVersions(file)) {
        // The read version is judged first, because nothing can be loaded when it is unknown. Read
        // 3 means Damaged; read 1 with write 3 passes here and becomes Unwritable below.
        if (versions->second != 1 && versions->second != 2) {
            reason = "header read version " + std::to_string(versions->second);
            CloseLocked();
            return OpenResult::Damaged;
        }
        if (versions->first != 1 && versions->first != 2) {
            // Readable but never writable: load what it holds so a fresh store can carry it over.
            reason = "header write version " + std::to_string(versions->first) + " forbids writing";
            std::string ignored;
            // A load that stops halfway is dropped whole, so a partial set is never presented as
            // what the file held.
            if (!CheckSchema(ignored) || !LoadAll(ignored)) {
                mValues.clear();
            }
            // Closed by hand because CloseLocked would also clear mValues, which Open is about to
            // collect. No statement has been prepared yet, so the connection is all there is to
            // release.
            sqlite3_close_v2(mDb);
            mDb = nullptr;
            return OpenResult::Unwritable;
        }
    }

    std::string journal;
    rc = Query(mDb, "PRAGMA journal_mode=WAL", journal);
    if (rc != SQLITE_OK) {
        return fail(rc, "journal mode");
    }
    if (journal != "wal") {
        // Some file systems cannot share the log's index; a synced rollback journal is as durable.
        Log::Warning("Preference store " + file.string() +
                     ": write-ahead log unavailable, using journal mode " + journal);
    }
    // FULL syncs the log on every commit: a write is durable when its call returns.
    std::string ignored;
    rc = Query(mDb, "PRAGMA synchronous=FULL", ignored);
    if (rc != SQLITE_OK) {
        return fail(rc, "synchronous");
    }
    // Stepped by hand rather than through Query, because each line has to be judged alone: a sound
    // file gives the single line "ok", while complaints about single rows are let through for
    // LoadAll to skip.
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
        return fail(rc, "integrity check");
    }
    if (!verdict.empty()) {
        reason = "integrity check: " + verdict.substr(0, 200);
        CloseLocked();
        return OpenResult::Damaged;
    }
    std::string objects;
    rc = Query(mDb, "SELECT count(*) FROM sqlite_schema", objects);
    if (rc != SQLITE_OK) {
        return fail(rc, "schema");
    }
    // No objects means a new or blank database, which may be claimed. Anything else has to match
    // the expected table and application id exactly.
    if (objects == "0") {
        if (!CreateSchema(reason)) {
            // A new file that cannot take its table: the disk, not the file, is at fault.
            int code = sqlite3_extended_errcode(mDb);
            return fail(code == SQLITE_OK ? SQLITE_IOERR : code, "create");
        }
    } else if (!CheckSchema(reason)) {
        CloseLocked();
        return OpenResult::Damaged;
    }

    mUpsert = std::make_unique<Statement>();
    mDelete = std::make_unique<Statement>();
    mDeleteAll = std::make_unique<Statement>();
    const std::pair<Statement*, const char*> statements[] = {
        {mUpsert.get(), "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)"},
        {mDelete.get(), "DELETE FROM prefs WHERE key = ?1"},
        {mDeleteAll.get(), "DELETE FROM prefs"},
    };
    // The persistent flag tells SQLite that these statements are kept for long. They live until
    // CloseLocked, which releases them before the connection.
    for (const auto& [statement, sql] : statements) {
        rc = sqlite3_prepare_v3(mDb, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement->stmt, nullptr);
        if (rc != SQLITE_OK) {
            return fail(rc, "prepare");
        }
    }
    // A write that is rolled back proves the file takes writes now, before the game trusts it.
    if (!Exec("BEGIN IMMEDIATE; DELETE FROM prefs WHERE key = x'00'; ROLLBACK", reason)) {
        // The code is read before the rollback, whose own result would replace it. The rollback is
        // needed because a script stops at its first error and may leave its transaction open.
        int code = sqlite3_extended_errcode(mDb);
        std::string rollback;
        Exec("ROLLBACK", rollback);
        return fail(code == SQLITE_OK ? SQLITE_IOERR : code, "test write");
    }
    if (!LoadAll(reason)) {
        return fail(sqlite3_extended_errcode(mDb), "reading");
    }
    // Installed last, so creating the table does not call the hook; the first commit it can see is
    // a preference write.
    sqlite3_commit_hook(mDb, &PreferenceStore::CommitHook, this);
    // Set only on success, so File() is empty while preferences live in memory only.
    mFile = file;
    return OpenResult::Ok;
}

// SQLite calls this just before each commit, with mMutex held by the writing method, so the hook
// must not call back into the store. Returning 0 lets the commit go on; any other value would turn
// it into a rollback.
int PreferenceStore::CommitHook(void* self) {
    auto* store = static_cast<PreferenceStore*>(self);
    if (store->mBeforeCommit) {
        store->mBeforeCommit();
    }
    return 0;
}

// Fills mValues from the file and closes the connection again, so later writes change memory only.
// On failure the map is left empty, never half filled. With immutable set, SQLite takes no locks
// and assumes that nobody changes the file meanwhile.
bool PreferenceStore::LoadReadOnly(const std::filesystem::path& file, bool immutable, std::string& reason) {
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
    // A space becomes "%20" and a question mark "%3F", which would otherwise begin the parameters.
    // The unsigned type keeps bytes above 127 at two hex digits, so the four-character buffer
    // holds the percent sign, the digits and the terminator.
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
    const char* vfs = mSettings.vfs.empty() ? nullptr : mSettings.vfs.c_str();
    int rc = sqlite3_open_v2(uri.c_str(), &mDb, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, vfs);
    bool ok = rc == SQLITE_OK;
    if (ok) {
        sqlite3_extended_result_codes(mDb, 1);
        sqlite3_busy_timeout(mDb, mSettings.busyTimeoutMs);
        // The schema comes first, so another program's database is never read as preferences.
        ok = CheckSchema(reason) && LoadAll(reason);
    } else {
        reason = std::string("open: ") + (mDb != nullptr ? sqlite3_errmsg(mDb) : sqlite3_errstr(rc));
    }
    if (mDb != nullptr) {
        sqlite3_close_v2(mDb);
        mDb = nullptr;
    }
    // No write can follow without a connection, so the marks LoadAll left for unreadable rows are
    // dropped.
    mUnsaved.clear();
    if (!ok) {
        mValues.clear();
    }
    return ok;
}

// Loads a file for viewing without changing its settings or table. The store still counts as
// closed afterwards: OpenStatus() gives Closed and IsPersistent() false, though the values can be
// read.
bool PreferenceStore::OpenReadOnly(const std::filesystem::path& file, std::string& error) {
    std::lock_guard lock(mMutex);
    CloseLocked();
    std::error_code ec;
    // Without a log beside it the file holds every commit: read it as it is, so not even the log's
    // index is created. With a log (the game runs, or was stopped), read through it.
    const bool immutable = !std::filesystem::exists(WithSuffix(file, "-wal"), ec);
    return LoadReadOnly(file, immutable, error);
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

// The table, the application id and the version go into one transaction. An interruption leaves
// either a blank database, which the next open fills again, or a complete store.
bool PreferenceStore::CreateSchema(std::string& reason) {
    std::string script = "BEGIN IMMEDIATE; " + std::string(kTableSql) +
                         "; PRAGMA application_id=" + std::to_string(kApplicationId) +
                         "; PRAGMA user_version=1; COMMIT";
    if (Exec(script.c_str(), reason)) {
        return true;
    }
    std::string ignored;
    Exec("ROLLBACK", ignored);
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

// Adds every readable row to mValues and marks the others in mUnsaved. A row is accepted only when
// its type number and its actual storage agree, since SQLite does not enforce a storage class on
// this column.
bool PreferenceStore::LoadAll(std::string& reason) {
    Statement select;
    int rc = sqlite3_prepare_v2(mDb, "SELECT key, type, value FROM prefs", -1, &select.stmt, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(select.stmt);
        if (rc != SQLITE_ROW) {
            break;
        }
        sqlite3_stmt* s = select.stmt;
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        // The length comes from SQLite, so a key containing a zero byte is kept whole.
        std::string key(keyText != nullptr ? keyText : "", sqlite3_column_bytes(s, 0));
        int type = sqlite3_column_int(s, 1);
        int storage = sqlite3_column_type(s, 2);
        std::optional<PrefValue> value;
        if (type == 0 && storage == SQLITE_INTEGER) {
            sqlite3_int64 number = sqlite3_column_int64(s, 2);
            // An integer of 2147483648 is one too large and is treated as unreadable instead of
            // wrapping to a negative number.
            if (number >= std::numeric_limits<std::int32_t>::min() &&
                number <= std::numeric_limits<std::int32_t>::max()) {
                value = static_cast<std::int32_t>(number);
            }
        } else if (type == 1 && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
            value = static_cast<float>(sqlite3_column_double(s, 2));
        } else if (type == 1 && storage == SQLITE_BLOB && sqlite3_column_bytes(s, 2) == 4) {
            std::uint32_t bits;
            std::memcpy(&bits, sqlite3_column_blob(s, 2), 4);
            value = std::bit_cast<float>(bits);
        } else if (type == 2 && (storage == SQLITE_TEXT || storage == SQLITE_BLOB)) {
            // An empty blob gives a null pointer with length 0, hence the fallback.
            const char* text = static_cast<const char*>(sqlite3_column_blob(s, 2));
            value = std::string(text != nullptr ? text : "", sqlite3_column_bytes(s, 2));
        }
        if (value) {
            mValues[key] = std::move(*value);
        } else {
            // The row stays in the file until the key is written or deleted.
            Log::Warning("Preference store: ignored key \"" + key + "\" with an unreadable value");
            // Marking the key makes DeleteKey reach the file although the map has no such key, and
            // a successful write or delete clears the mark.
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
    std::lock_guard lock(mMutex);
    CloseLocked();
}

// Rolls back an open batch, releases the statements before their connection and resets the state.
// mBatchDepth is left alone, because Batch objects still alive will each call EndBatch later and
// the count must come out even.
void PreferenceStore::CloseLocked() {
    if (mDb != nullptr && mBatchBegun) {
        std::string ignored;
        Exec("ROLLBACK", ignored);
    }
    mBatchBegun = false;
    mBatchFailed = false;
    mBatchKeys.clear();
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

namespace {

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

}  // namespace

// Memory takes the new value even if the file then refuses it, so readers see the latest setting.
// Writing an unchanged, saved value costs no disk access.
void PreferenceStore::Write(std::string_view key, PrefValue value) {
    std::lock_guard lock(mMutex);
    auto it = mValues.find(key);
    bool unsaved = mUnsaved.find(key) != mUnsaved.end();
    // After a failed write of 5, setting 5 again finds equal values but an unsaved key, so it goes
    // on and retries.
    if (it != mValues.end() && SameValue(it->second, value) && !unsaved) {
        return;
    }
    // The value is changing or being retried, so a later read with the wrong type deserves a new
    // warning.
    if (auto warned = mTypeWarned.find(key); warned != mTypeWarned.end()) {
        mTypeWarned.erase(warned);
    }
    if (it == mValues.end()) {
        it = mValues.emplace(std::string(key), std::move(value)).first;
    } else {
        it->second = std::move(value);
    }
    if (mDb == nullptr) {
        return;
    }
    sqlite3_stmt* s = mUpsert->stmt;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    // Read from the map entry, because value has been moved from. The bound pointers also stay
    // valid there until RunWrite has stepped the statement and cleared its bindings.
    sqlite3_bind_int(s, 2, static_cast<int>(it->second.index()));
    BindValue(s, it->second);
    Saved(key, RunWrite(*mUpsert, "write \"" + std::string(key) + "\""));
}

// Records whether the file agrees with memory for this key. Within a batch, success is not yet
// known, as the commit may still fail, so the key waits for EndBatch.
void PreferenceStore::Saved(std::string_view key, bool ok) {
    if (mBatchDepth > 0) {
        // Settled when the batch commits or fails.
        mBatchKeys.emplace(key);
        mBatchFailed = mBatchFailed || !ok;
        return;
    }
    if (ok) {
        if (auto it = mUnsaved.find(key); it != mUnsaved.end()) {
            mUnsaved.erase(it);
        }
    } else {
        mUnsaved.emplace(key);
    }
}

// Needs mMutex held and the statements prepared. The batch makes the whole map one commit instead
// of one synced commit for each key.
void PreferenceStore::WriteAllLocked() {
    BeginBatch();
    for (const auto& [key, value] : mValues) {
        sqlite3_stmt* s = mUpsert->stmt;
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(s, 2, static_cast<int>(value.index()));
        BindValue(s, value);
        Saved(key, RunWrite(*mUpsert, "write \"" + key + "\""));
    }
    EndBatch();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mMutex);
    auto it = mValues.find(key);
    // A key absent from memory may still have a row in the file, either unreadable or left by a
    // failed delete, and that row is still worth deleting.
    if (it == mValues.end() && mUnsaved.find(key) == mUnsaved.end()) {
        return;
    }
    if (it != mValues.end()) {
        mValues.erase(it);
    }
    if (mDb == nullptr) {
        return;
    }
    sqlite3_bind_text(mDelete->stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    Saved(key, RunWrite(*mDelete, "delete \"" + std::string(key) + "\""));
}

void PreferenceStore::DeleteAll() {
    std::lock_guard lock(mMutex);
    if (mValues.empty() && mUnsaved.empty()) {
        return;
    }
    std::map<std::string, PrefValue, std::less<>> previous;
    // The old keys are kept aside because a failed delete must mark each of them as differing from
    // the file.
    previous.swap(mValues);
    mTypeWarned.clear();
    if (mDb == nullptr) {
        return;
    }
    const bool ok = RunWrite(*mDeleteAll, "delete every key");
    if (mBatchDepth > 0) {
        for (auto& [key, value] : previous) {
            Saved(key, ok);
        }
        // Keys that were already unsaved join the batch as well, so a successful commit clears
        // their marks too.
        for (const std::string& key : mUnsaved) {
            mBatchKeys.insert(key);
        }
        // Needed when the map was empty and only unsaved keys existed: the first loop then made no
        // call to Saved that would record a failure.
        mBatchFailed = mBatchFailed || !ok;
    } else if (ok) {
        mUnsaved.clear();
    } else {
        for (auto& [key, value] : previous) {
            mUnsaved.insert(key);
        }
    }
}

// Steps a statement whose parameters are already bound, and resets and unbinds it on every path,
// so it is ready for reuse and holds no pointer to the caller's data.
bool PreferenceStore::RunWrite(Statement& statement, std::string_view what) {
    // The transaction starts with the first real write, so a batch that changes nothing takes no
    // lock.
    if (mBatchDepth > 0 && !mBatchBegun) {
        // Once beginning has failed, the remaining writes of the batch fail at once instead of
        // each waiting for the lock again.
        if (mBatchFailed) {
            sqlite3_reset(statement.stmt);
            sqlite3_clear_bindings(statement.stmt);
            return false;
        }
        std::string reason;
        if (!Exec("BEGIN IMMEDIATE", reason)) {
            Log::Error("Preference store " + mFile.string() + ": could not begin a batch (" + reason + ")");
            sqlite3_reset(statement.stmt);
            sqlite3_clear_bindings(statement.stmt);
            return false;
        }
        mBatchBegun = true;
    }
    int rc = sqlite3_step(statement.stmt);
    // Copied before the reset, which can replace the connection's message.
    std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(mDb);
    sqlite3_reset(statement.stmt);
    sqlite3_clear_bindings(statement.stmt);
    if (rc != SQLITE_DONE) {
        Log::Error("Preference store " + mFile.string() + ": could not " + std::string(what) + " (" +
                   message + ")");
        return false;
    }
    // Outside a batch each statement commits by itself; within one, EndBatch counts a single
    // commit for all.
    if (mBatchDepth == 0) {
        ++mCommits;
    }
    return true;
}

void PreferenceStore::BeginBatch() {
    ++mBatchDepth;
}

void PreferenceStore::EndBatch() {
    // Nested batches merge into the outermost: with depth 2 the inner end only lowers it to 1, and
    // the next one settles everything.
    if (--mBatchDepth > 0) {
        return;
    }
    bool ok = !mBatchFailed;
    if (mBatchBegun) {
        std::string reason;
        if (ok && Exec("COMMIT", reason)) {
            ++mCommits;
        } else {
            if (ok) {
                Log::Error("Preference store " + mFile.string() + ": could not commit a batch of " +
                           std::to_string(mBatchKeys.size()) + " writes (" + reason + ")");
            }
            ok = false;
            std::string ignored;
            // Some errors make SQLite roll back by itself. Autocommit is then on again and a
            // second rollback would only fail.
            if (sqlite3_get_autocommit(mDb) == 0) {
                Exec("ROLLBACK", ignored);
            }
        }
    }
    // All keys share the outcome of the commit. After a failure memory keeps the new values and
    // the keys are marked unsaved, so setting or deleting them again retries.
    for (const std::string& key : mBatchKeys) {
        if (ok) {
            if (auto it = mUnsaved.find(key); it != mUnsaved.end()) {
                mUnsaved.erase(it);
            }
        } else {
            mUnsaved.insert(key);
        }
    }
    mBatchKeys.clear();
    mBatchBegun = false;
    mBatchFailed = false;
}

// The lock is held only while the depth changes, not for the life of the batch, since the writes
// in between lock for themselves. Writes from other threads in that time join the same batch. The
// store must outlive this object.
PreferenceStore::Batch::Batch(PreferenceStore& store) : mStore(store) {
    std::lock_guard lock(mStore.mMutex);
    mStore.BeginBatch();
}

PreferenceStore::Batch::~Batch() {
    std::lock_guard lock(mStore.mMutex);
    mStore.EndBatch();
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
