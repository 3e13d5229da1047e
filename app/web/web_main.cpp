#include "app/web/web_game.h"
#include "platform/web/web_page.h"

int main() {
    // The page owns the game from here on: it lives as long as the module.
    auto* game = new app::WebGame();
    if (!game->Open()) {
        return 1;
    }
    platform::web::RunFrames([game] { game->Frame(); });
    return 0;
}
