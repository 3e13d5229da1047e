#include "app/prefs_command.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/prefs/preference_store.h"

namespace app {
namespace {

// A read command: the file is read as it is, nothing on disk changes (no folder made, no damaged
// file moved aside, no log created).
bool Load(const std::filesystem::path& dataDir, engine::PreferenceStore& store, std::ostream& err) {
    const std::filesystem::path file = engine::PrefsFileIn(dataDir);
    std::string error;
    if (store.OpenReadOnly(file, error))
        return true;
    err << "offroad prefs: cannot read " << file.string() << ": " << error << '\n';
    return false;
}

// A key or a text as one line can show it: a control character (a newline would forge a line of
// its own) and the backslash are written as escapes.
std::string Escaped(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char escape[5];
                    std::snprintf(escape, sizeof escape, "\\x%02x", c);
                    out += escape;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

}  // namespace

int PrefsList(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
    engine::PreferenceStore store;
    if (!Load(dataDir, store, err))
        return 1;
    const std::vector<engine::PrefEntry> entries = store.Entries();
    if (entries.empty()) {
        // Also a store whose creation was cut short, which the game starts as new.
        err << "offroad prefs: " << engine::PrefsFileIn(dataDir).string() << ": empty store\n";
    }
    for (const engine::PrefEntry& entry : entries) {
        out << Escaped(entry.key) << ' ' << engine::PrefTypeName(entry.Type()) << ' '
            << Escaped(engine::PrefValueText(entry.value)) << '\n';
    }
    return 0;
}

int PrefsGet(const std::filesystem::path& dataDir, const std::string& key, std::ostream& out,
             std::ostream& err) {
    engine::PreferenceStore store;
    if (!Load(dataDir, store, err))
        return 1;
    std::optional<engine::PrefValue> value = store.Find(key);
    if (!value)
        return 1;
    out << engine::PrefValueText(*value) << '\n';
    return 0;
}

}  // namespace app
