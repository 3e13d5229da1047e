#pragma once

#include <cstdint>
#include <filesystem>

namespace platform::web {

/// The saved game's folder on the page: a file system kept in the browser's IndexedDB. The page's
/// script mounts it and reads it back before the module's main runs; this side carries every commit
/// of the store back to IndexedDB, since the store's own sync reaches only the page's memory.
class WebFiles {
public:
    /// Where the saved game lives.
    static std::filesystem::path DataDir();
    /// False when the browser refused the store (private mode, no IndexedDB, quota full): the files
    /// then live in the page's memory for this session only.
    static bool Persistent();

    /// Carries the files to IndexedDB when the store committed since the last call (commitCount is
    /// the store's count), after any copy already on its way. Called at the end of every frame.
    void Step(std::uint64_t commitCount);
    /// Carries the files now, whatever was committed (the page is being hidden or closed).
    static void SyncNow();

private:
    std::uint64_t mCarried = 0;
};

}  // namespace platform::web
