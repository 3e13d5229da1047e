#include "app/prefs_command.h"

#include "engine/prefs/preference_store.h"

namespace app {

int PrefsList(const std::filesystem::path& dataDir, std::ostream& out) {
    engine::PreferenceStore store;
    if (!store.Open(engine::PrefsFileIn(dataDir)))
        return 1;
    for (const engine::PrefEntry& entry : store.Entries()) {
        out << entry.key << ' ' << engine::PrefTypeName(entry.Type()) << ' '
            << engine::PrefValueText(entry.value) << '\n';
    }
    return 0;
}

int PrefsGet(const std::filesystem::path& dataDir, const std::string& key, std::ostream& out) {
    engine::PreferenceStore store;
    if (!store.Open(engine::PrefsFileIn(dataDir)))
        return 1;
    std::optional<engine::PrefValue> value = store.Find(key);
    if (!value)
        return 1;
    out << engine::PrefValueText(*value) << '\n';
    return 0;
}

}  // namespace app
