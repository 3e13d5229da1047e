#include "content/service_settings.h"

#include <nlohmann/json.hpp>

#include "content/content_paths.h"
#include "engine/data/json_file.h"
#include "engine/log/log.h"

namespace content {
namespace {

// A settings file is a few lines; anything much larger is not one.
constexpr std::uintmax_t kMaxServicesBytes = 1u << 20;

}  // namespace

std::filesystem::path ServiceSettingsFile() {
    return ContentDir() / "data" / "services.json";
}

platform::AdSettings LoadAdSettings(const std::filesystem::path& file) {
    platform::AdSettings settings;
    const std::string where = file.string();
    // A folder, an unreadable file or a number beyond range must not stop the game at boot: the
    // game runs without adverts.
    nlohmann::json doc;
    engine::JsonError error;
    if (!engine::ReadJsonFile(file, doc, error, kMaxServicesBytes)) {
        engine::Log::Error(where + ": " + error.Text() + "; adverts are off");
        return settings;
    }
    if (!doc.is_object()) {
        engine::Log::Error(where + ": not a JSON object; adverts are off");
        return settings;
    }
    auto ads = doc.find("advertising");
    if (ads == doc.end() || !ads->is_object()) {
        engine::Log::Error(where + ": field 'advertising' is missing or not an object; adverts are off");
        return settings;
    }
    auto id = ads->find("gameId");
    if (id == ads->end() || !id->is_string() || !platform::IsValidAdGameId(id->get<std::string>())) {
        engine::Log::Error(
            where + ": field 'advertising.gameId' must be seven decimal digits as text; adverts are off");
        return settings;
    }
    settings.gameId = id->get<std::string>();
    if (auto test = ads->find("testMode"); test != ads->end()) {
        if (test->is_boolean())
            settings.testMode = test->get<bool>();
        else
            engine::Log::Error(where + ": field 'advertising.testMode' must be true or false; false is used");
    }
    return settings;
}

}  // namespace content
