#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace app {

/// `offroad prefs list`: every saved key with its type and value, one a line. Returns the exit code.
/// Reads only: nothing on disk changes. A store that cannot be read is reported on err, exit 1.
int PrefsList(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err);
/// `offroad prefs get KEY`: the value alone; nothing and exit code 1 when the key is absent.
int PrefsGet(const std::filesystem::path& dataDir, const std::string& key, std::ostream& out,
             std::ostream& err);

}  // namespace app
