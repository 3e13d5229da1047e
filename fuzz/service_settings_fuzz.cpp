// Service settings (services.json), read at boot: no input may stop the game.
#include "content/service_settings.h"
#include "engine/data/json_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::filesystem::path file = fuzz::AsFile("services.json", data, size);
    platform::AdSettings settings = content::LoadAdSettings(file);
    // Adverts are on only with a valid game identifier.
    if (!settings.gameId.empty() && !platform::IsValidAdGameId(settings.gameId))
        fuzz::Fail();
    // The shared reader names a field for failures inside one, and never throws.
    nlohmann::json doc;
    engine::JsonError error;
    if (!engine::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), doc, error) &&
        error.message.empty())
        fuzz::Fail();
    return 0;
}
