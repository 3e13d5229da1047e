#pragma once

#include <string>
#include <string_view>

namespace platform {

/// Settings of the advertising service the build uses.
struct AdSettings {
    /// The game identifier the service knows this game by: seven decimal digits.
    std::string gameId;
    /// Asks for test adverts.
    bool testMode = false;
};

/// True when the text is a game identifier: exactly seven decimal digits.
bool IsValidAdGameId(std::string_view gameId);

}  // namespace platform
