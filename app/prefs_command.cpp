#include "app/prefs_command.h"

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

}  // namespace

int PrefsList(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
    engine::PreferenceStore store;
    if (!Load(dataDir, store, err))
        return 1;
    for (const engine::PrefEntry& entry : store.Entries()) {
        out << entry.key << ' ' << engine::PrefTypeName(entry.Type()) << ' '
            << engine::PrefValueText(entry.value) << '\n';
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
