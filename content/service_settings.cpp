#include "content/service_settings.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "content/content_paths.h"
#include "engine/log/log.h"

namespace content {

std::filesystem::path ServiceSettingsFile() {
    return ContentDir() / "data" / "services.json";
}

platform::AdSettings LoadAdSettings(const std::filesystem::path& file) {
    platform::AdSettings settings;
    const std::string where = file.string();
    std::ifstream in(file);
    if (!in) {
        engine::Log::Error(where + ": cannot be read; adverts are off");
        return settings;
    }
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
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
