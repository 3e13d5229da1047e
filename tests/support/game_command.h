#pragma once

#include <string>

namespace testing_support {

/// The shell words that start the game binary (or a copy of it at `binary`): in a cross build,
/// through the emulator that runs the tests, since the machine cannot start the binary itself.
inline std::string GameCommand(const std::string& binary = OFFROAD_BINARY) {
    return std::string(OFFROAD_EMULATOR) + "'" + binary + "'";
}

/// Whether the tests run under an emulator, where some runs are too slow to keep.
constexpr bool kEmulated = sizeof(OFFROAD_EMULATOR) > 1;

}  // namespace testing_support
