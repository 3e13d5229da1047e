#pragma once

#include <filesystem>

namespace platform::web {

/// The saved game's folder on the page: a file system kept in the browser's IndexedDB. The page's
/// script mounts it and reads it back before the module's main runs; the store's own sync reaches
/// only the page's memory, so every commit is carried to IndexedDB by CarryCommit.
class WebFiles {
public:
    /// Where the saved game lives.
    static std::filesystem::path DataDir();
    /// False when the browser refused the store (private mode, no IndexedDB): the files then live in
    /// the page's memory for this session only.
    static bool Persistent();

    /// Starts carrying the folder to IndexedDB, from any thread, without waiting: the copy runs on
    /// the main thread between two frames, after any copy already under way, so the last commit
    /// always reaches IndexedDB, usually within a frame or two.
    static void CarryCommit();
};

}  // namespace platform::web
