/*
 * Works out one content path on the first ContentDir call and returns that same path afterwards;
 * the file queries report through error codes, so a failed one counts as "not found" and the
 * search moves on.
 */
#include "content/content_paths.h"

#include <cstdlib>
#include <system_error>
#include <vector>

namespace content {
namespace {

bool HoldsLevels(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder / "levels", error);
}

std::filesystem::path FindContentDir() {
    // An empty value counts as unset; any other is taken as is, without the levels check.
    if (const char* named = std::getenv("OFFROAD_CONTENT"); named != nullptr && *named != '\0') {
        return named;
    }
    const std::filesystem::path exe = ExecutableDir();
    if (!exe.empty()) {
        // For /a/bin/app, exe is /a/bin, so the second candidate is /a/content.
        const std::vector<std::filesystem::path> candidates = {
            exe / "content", exe.parent_path() / "content",
            exe.parent_path() / "share" / "offroad" / "content"};
        for (const std::filesystem::path& candidate : candidates) {
            if (HoldsLevels(candidate)) {
                return candidate.lexically_normal();
            }
        }
    }
    return "content";
}

}  // namespace

std::filesystem::path ExecutableDir() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe.parent_path();
}

const std::filesystem::path& ContentDir() {
    static const std::filesystem::path dir = FindContentDir();
    return dir;
}

}  // namespace content
