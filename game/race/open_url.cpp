/*
 * Hands the address unchanged to the application layer, which opens it.
 */
#include "game/race/open_url.h"

#include "engine/app/application.h"

namespace game {

void OpenURL::OpenTab(const std::string& url) {
    engine::Application::OpenURL(url);
}

}  // namespace game
