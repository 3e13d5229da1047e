/*
 * Accepts an identifier by its length and ASCII digits alone: "0000000" passes, "123456a" fails.
 */
#include "platform/ads/ad_settings.h"

namespace platform {

bool IsValidAdGameId(std::string_view gameId) {
    if (gameId.size() != 7)
        return false;
    for (char c : gameId) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

}  // namespace platform
