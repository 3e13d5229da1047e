#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace app {

/// `offroad prefs list`: every saved key with its type and value, one a line, control characters
/// and backslashes in keys and texts escaped (\n, \t, \r, \\, \xNN). Returns the exit code. Reads
/// only: nothing on disk changes. A store that cannot be read is reported on err, exit 1; one
/// without keys (also one whose creation was cut short) says "empty store" on err, exit 0.
int PrefsList(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err);
/// `offroad prefs get KEY`: the value alone; nothing and exit code 1 when the key is absent.
int PrefsGet(const std::filesystem::path& dataDir, const std::string& key, std::ostream& out,
             std::ostream& err);

}  // namespace app
