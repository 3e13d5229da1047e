/*
 * Supplies what the command line leaves to the environment, the saved game's folder and whether a
 * display exists, and turns the window size text into numbers.
 */
#include "app/run_options.h"

#include <cstdlib>

namespace app {

std::filesystem::path DefaultDataDir() {
    // A variable set but empty counts as unset; otherwise the path would become relative to the
    // working folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "offroad";
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "offroad";
    }
    return std::filesystem::path("offroad-data");
}

bool ParseWindowSize(const std::string& text, int& width, int& height) {
    // Exactly digits, 'x', digits: sscanf would also take spaces, signs and a trailing rest.
    auto number = [&](size_t& at, int& out) {
        const size_t start = at;
        long long value = 0;
        // Six digits at most keep the value within int; a seventh is left unread and fails the
        // test that follows.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 6) {
            value = value * 10 + (text[at] - '0');
            ++at;
        }
        out = static_cast<int>(value);
        return at > start && text[start] != '0';
    };
    size_t at = 0;
    int w = 0;
    int h = 0;
    if (!number(at, w) || at >= text.size() || text[at] != 'x') {
        return false;
    }
    ++at;
    if (!number(at, h) || at != text.size() || w > 16384 || h > 16384) {
        return false;
    }
    // Written only after both numbers pass, so a refused text leaves the caller's size as it was.
    width = w;
    height = h;
    return true;
}

bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        if (const char* value = std::getenv(name); value && *value) {
            return true;
        }
    }
    return false;
}

}  // namespace app
