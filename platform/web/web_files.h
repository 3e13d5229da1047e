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

    /// Carries the folder to IndexedDB. On a thread of the game's (the store's writer thread) it
    /// waits until IndexedDB has it, so the next commit begins only after this one is kept; on
    /// the main thread, which must not wait for the browser, it starts the copy and returns.
    /// False when IndexedDB refused the copy (quota full) or did not answer in time.
    static bool CarryCommit();
};

}  // namespace platform::web
