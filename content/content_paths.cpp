/*
 * Finds the content folder by looking for one that holds levels/, and derives the font folder from
 * it. ContentDir runs the search on its first call and keeps the answer. A failed search is logged
 * but still returns a path, so callers get no failure signal here.
 */
#include "content/content_paths.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "engine/log/log.h"

namespace content {
namespace {

// The error_code overload makes a missing or unreadable folder count as false instead of throwing.
bool HoldsLevels(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder / "levels", error);
}

std::filesystem::path FindContentDir() {
    // An empty variable counts as unset. A named folder is returned even when it holds no levels,
    // so a wrong setting is not hidden by content found elsewhere.
    if (const char* named = std::getenv("OFFROAD_CONTENT"); named != nullptr && *named != '\0') {
        if (!HoldsLevels(named)) {
            engine::Log::Error(std::string("no content folder found: OFFROAD_CONTENT names ") + named +
                               ", which holds no levels/ folder");
        }
        return named;
    }
    const std::filesystem::path exe = ExecutableDir();
    std::vector<std::filesystem::path> candidates;
    if (!exe.empty()) {
        // For an executable in /opt/game/bin these are /opt/game/bin/content, /opt/game/content
        // and /opt/game/share/offroad/content.
        candidates = {exe / "content", exe.parent_path() / "content",
                      exe.parent_path() / "share" / "offroad" / "content"};
        for (const std::filesystem::path& candidate : candidates) {
            if (HoldsLevels(candidate)) {
                return candidate.lexically_normal();
            }
        }
    }
    if (HoldsLevels("content")) {
        return "content";
    }
    // Said once here, rather than once for every file the run then fails to find.
    std::string looked;
    for (const std::filesystem::path& candidate : candidates) {
        looked += (looked.empty() ? "" : ", ") + candidate.lexically_normal().string();
    }
    looked += (looked.empty() ? "" : ", ") + std::string("content in the working folder");
    engine::Log::Error("no content folder found (looked for a folder holding levels/ at " + looked +
                       "); set OFFROAD_CONTENT to name one");
    return "content";
}

}  // namespace

std::filesystem::path ExecutableDir() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe.parent_path();
}

const std::filesystem::path& ContentDir() {
    // The static is initialised once, so a later change of OFFROAD_CONTENT or of the files has no
    // effect.
    static const std::filesystem::path dir = FindContentDir();
    return dir;
}

std::filesystem::path FontDir() {
    return ContentDir() / "fonts";
}

}  // namespace content
