#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// "<file><suffix>": the names of a store's log ("-wal"), index ("-shm") and journal ("-journal").
std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix);

/// True when the store file, its log or its journal exists (in any form).
bool AnyFileOf(const std::filesystem::path& file);

/// A name beside path, "<path>.damaged-<time>" (with "-2", "-3"... when taken), that no store file
/// or journal of its own uses yet.
std::filesystem::path DamagedName(const std::filesystem::path& path);

/// Renames the store file and its journals to a fresh damaged name, journals first (the file
/// without its log would read as an older store), and removes its index. Returns the new name of
/// the file, or empty with the reason in error. The folder is synced after each rename;
/// beforeRename, when set, is called before each.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string& error,
                                const std::function<void()>& beforeRename = {});

/// Makes the renames and removals in a folder durable (fsync of the folder).
void SyncFolder(const std::filesystem::path& folder);

/// A temporary folder of its own, removed with what it holds when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    /// Empty when the folder could not be made.
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

/// Copies a store file and its log into folder as one consistent pair (the file is read again
/// after the log and the copy retried if a checkpoint changed it meanwhile), so they can be read
/// without touching the originals. Returns the copy's path, or empty with the reason in error.
std::filesystem::path CopyStoreWithLog(const std::filesystem::path& file, const std::filesystem::path& folder,
                                       std::string& error);

}  // namespace engine
