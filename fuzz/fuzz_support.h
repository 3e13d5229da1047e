#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log/log.h"

namespace fuzz {

/// A private folder for a target's files, made once per process, and the log kept off the console
/// (millions of inputs each log their rejection).
inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path folder = [] {
        engine::Log::SetConsoleEnabled(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "offroad-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            abort();
        return std::filesystem::path(pattern);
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
