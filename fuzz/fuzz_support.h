#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log/log.h"

namespace fuzz {

/// A private folder for a target's files, made once per process and removed at its end, and the
/// log kept off the console (millions of inputs each log their rejection).
inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path folder = [] {
        engine::Log::SetConsoleEnabled(false);
        // A folder the runner names (and removes); else memory-backed where there is one: the store
        // syncs every commit, and a disk would make the sync, not the parser, the cost of an input.
        std::error_code ec;
        const char* given = std::getenv("OFFROAD_FUZZ_SCRATCH");
        const std::filesystem::path base =
            given != nullptr && *given != '\0' ? std::filesystem::path(given)
            : std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
                ? std::filesystem::path("/dev/shm")
                : std::filesystem::temp_directory_path();
        std::string pattern = (base / "offroad-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            abort();
        static const std::filesystem::path made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return made;
    }();
    return folder;
}

/// Writes the input as a file under the scratch folder and returns its path.
inline std::filesystem::path AsFile(const char* name, const std::uint8_t* data, size_t size) {
    std::filesystem::path file = Scratch() / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file;
}

/// Stops the run as a failed property (libFuzzer saves the input).
[[noreturn]] inline void Fail() {
    __builtin_trap();
}

}  // namespace fuzz
