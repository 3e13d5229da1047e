/*
 * Recovers typed values from a possibly damaged SQLite table by reading it along several routes.
 * Salvage first checks the file's mark, then scans the table, and widens the search only when that
 * scan breaks off. Every route feeds the same SalvagedValues, where a value once found is kept and
 * later sightings of its key are skipped. The known keys are looked up last, so that each one
 * still missing can be told apart as absent or unreadable.
 */
#include "engine/prefs/store_salvage.h"

#include <sqlite3.h>

#include <bit>
#include <cstring>
#include <limits>

namespace engine {
namespace {

// Marks a file as ours (the same constant the store writes).
constexpr int kApplicationId = 0x4F525046;

// Finalizes on scope exit, so early returns leak nothing; sqlite3_finalize accepts the null left
// by a failed prepare.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// Runs a select of (key, type, value) rows into out. True when it read to the end.
bool Collect(sqlite3* db, const char* sql, const std::string* start, SalvagedValues& out) {
    Statement select;
    if (sqlite3_prepare_v2(db, sql, -1, &select.stmt, nullptr) != SQLITE_OK)
        return false;
    // SQLITE_STATIC makes no copy of the text, so the caller's string must stay unchanged until
    // the statement is finalized on return.
    if (start != nullptr)
        sqlite3_bind_text(select.stmt, 1, start->data(), static_cast<int>(start->size()), SQLITE_STATIC);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select.stmt)) == SQLITE_ROW) {
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0));
        std::string key(keyText != nullptr ? keyText : "", sqlite3_column_bytes(select.stmt, 0));
        if (out.values.count(key) != 0)
            continue;
        if (std::optional<PrefValue> value = DecodeStoredValue(select.stmt, 1))
            out.values.emplace(std::move(key), std::move(*value));
        else
            out.lost.insert(std::move(key));
    }
    return rc == SQLITE_DONE;
}

}  // namespace

// Type 0 is a 32-bit integer, 1 a float and 2 a string, and the storage class must agree. A type 0
// row holding 3000000000 gives nothing, as it exceeds 2147483647, instead of being cut to a wrong
// number.
std::optional<PrefValue> DecodeStoredValue(sqlite3_stmt* s, int typeColumn) {
    const int valueColumn = typeColumn + 1;
    const int type = sqlite3_column_int(s, typeColumn);
    const int storage = sqlite3_column_type(s, valueColumn);
    if (type == 0 && storage == SQLITE_INTEGER) {
        const sqlite3_int64 number = sqlite3_column_int64(s, valueColumn);
        if (number >= std::numeric_limits<std::int32_t>::min() &&
            number <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(number);
    } else if (type == 1 && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
        return static_cast<float>(sqlite3_column_double(s, valueColumn));
    } else if (type == 1 && storage == SQLITE_BLOB && sqlite3_column_bytes(s, valueColumn) == 4) {
        // The four bytes are the float's own bit pattern in this machine's byte order. memcpy is
        // used because the blob pointer need not be aligned.
        std::uint32_t bits;
        std::memcpy(&bits, sqlite3_column_blob(s, valueColumn), 4);
        return std::bit_cast<float>(bits);
    } else if (type == 2 && (storage == SQLITE_TEXT || storage == SQLITE_BLOB)) {
        const char* text = static_cast<const char*>(sqlite3_column_blob(s, valueColumn));
        // SQLite returns null for an empty blob, hence the fallback. The explicit length keeps any
        // zero bytes inside the string.
        return std::string(text != nullptr ? text : "", sqlite3_column_bytes(s, valueColumn));
    }
    return std::nullopt;
}

SalvagedValues Salvage(sqlite3* db, const std::vector<std::string>& knownKeys) {
    SalvagedValues out;
    {
        Statement id;
        if (sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &id.stmt, nullptr) != SQLITE_OK ||
            sqlite3_step(id.stmt) != SQLITE_ROW || sqlite3_column_int(id.stmt, 0) != kApplicationId) {
            out.complete = false;
            return out;
        }
    }
    // This first scan alone decides complete: it stays false even if the later routes recover more
    // rows.
    out.complete = Collect(db, "SELECT key, type, value FROM prefs ORDER BY key", nullptr, out);
    if (!out.complete) {
        // Coming from the far end collects the rows behind the damage, up to the last unreadable
        // page. The result is ignored, since this scan is expected to break off too.
        Collect(db, "SELECT key, type, value FROM prefs ORDER BY key DESC", nullptr, out);
        // Each start is a fresh descent of the tree: it lands past a bad page unless its keys lie
        // on it. One- and two-character starts reach every page of a store of a few hundred keys.
        static constexpr char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
        std::string start;
        for (char first : std::string_view(kChars)) {
            // Index -1 stands for the one-character start, so "A" is tried before "A0", "A1" and
            // so on. With 63 characters that makes 63 x 64 = 4032 short queries, run only for a
            // damaged table.
            for (int second = -1; second < static_cast<int>(sizeof kChars) - 1; ++second) {
                start.assign(1, first);
                if (second >= 0)
                    start += kChars[second];
                Collect(db, "SELECT key, type, value FROM prefs WHERE key >= ?1 ORDER BY key LIMIT 16",
                        &start, out);
            }
        }
    }
    Statement lookup;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs WHERE key = ?1", -1, &lookup.stmt,
                           nullptr) != SQLITE_OK) {
        // Not even the table's description reads: nothing is known about any key.
        return out;
    }
    for (const std::string& key : knownKeys) {
        if (out.values.count(key) != 0 || out.lost.count(key) != 0)
            continue;
        // A statement that has been stepped must be reset before SQLite accepts a new binding.
        sqlite3_reset(lookup.stmt);
        sqlite3_bind_text(lookup.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(lookup.stmt);
        if (rc == SQLITE_ROW) {
            if (std::optional<PrefValue> value = DecodeStoredValue(lookup.stmt, 1))
                out.values.emplace(key, std::move(*value));
            else
                out.lost.insert(key);
        } else if (rc != SQLITE_DONE) {
            // SQLITE_DONE would mean the key is truly absent, which is no loss. Any other code
            // means the search itself failed, so the key is reported as lost.
            out.lost.insert(key);
        }
    }
    return out;
}

}  // namespace engine
