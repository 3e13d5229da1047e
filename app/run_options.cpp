/*
 * Supplies the environment-based defaults and the window size parsing behind the run options.
 */
#include "app/run_options.h"

#include <cstdio>
#include <cstdlib>

namespace app {

std::filesystem::path DefaultDataDir() {
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "offroad";
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "offroad";
    }
    return std::filesystem::path("offroad-data");
}

bool ParseWindowSize(const std::string& text, int& width, int& height) {
    int w = 0;
    int h = 0;
    char tail = 0;
    // The extra %c catches trailing text: 1280x720 converts two fields and passes, 1280x720p
    // converts three and fails. The outputs are written only on success.
    if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1 || w > 16384 ||
        h > 16384) {
        return false;
    }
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
