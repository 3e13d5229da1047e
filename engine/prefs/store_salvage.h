#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// The value of a row whose type and value columns the statement holds at typeColumn and
/// typeColumn + 1, or nothing when the value does not fit its type (another program's row, or
/// damage).
std::optional<PrefValue> DecodeStoredValue(sqlite3_stmt* stmt, int typeColumn);

/// What could still be read from a store that failed its checks.
struct SalvagedValues {
    std::map<std::string, PrefValue, std::less<>> values;
    /// Keys known to be in the file whose value could not be read (a damaged page on their way, or
    /// a value that does not fit its type).
    std::set<std::string, std::less<>> lost;
    /// False when some page of the table could not be read: keys on it other than the known ones
    /// may be lost unseen.
    bool complete = true;
};

/// Reads what still reads from an open store file, key by key: the table in both directions up to
/// the first unreadable page, then from many starting points past it, then each of knownKeys on
/// its own (a lookup only reads the pages on the way to its row). Nothing at all from a file that
/// is not marked as a store.
SalvagedValues Salvage(sqlite3* db, const std::vector<std::string>& knownKeys);

}  // namespace engine
