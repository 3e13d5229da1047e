#include "app/run_options.h"

#include <cstdlib>

namespace app {

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "offroad";
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "offroad";
    }
    return std::filesystem::path("offroad-data");
}

}  // namespace app
