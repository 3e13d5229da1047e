#include <charconv>
#include <string_view>

#include "app/web/web_game.h"
#include "engine/log/log.h"
#include "platform/web/web_page.h"

namespace {

// The page's arguments, as the desktop's command line names them (the page makes them from its
// address: ?autopilot&levels=N).
app::WebGameOptions ReadArguments(int argc, char** argv) {
    app::WebGameOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--autopilot") {
            options.autopilot = true;
        } else if (arg == "--levels" && i + 1 < argc) {
            const std::string_view value = argv[++i];
            int levels = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), levels);
            if (error != std::errc() || end != value.data() + value.size() || levels < 0) {
                engine::Log::Warning("the page's levels '" + std::string(value) +
                                     "' is no count of levels: ignored");
            } else {
                options.levels = levels;
            }
        } else {
            engine::Log::Warning("the page's argument '" + std::string(arg) +
                                 "' is not one the game knows: ignored");
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    // The page owns the game from here on: it lives as long as the module.
    auto* game = new app::WebGame();
    if (!game->Open(ReadArguments(argc, argv))) {
        return 1;
    }
    platform::web::RunFrames([game] { game->Frame(); });
    return 0;
}
