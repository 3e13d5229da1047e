#pragma once

#include <set>
#include <string>

namespace engine {

/// An SQLite file-system layer over the default one that fails on request, so tests can give the
/// preference store a full disk, a read-only file or a file it may not open, whoever runs them
/// (the superuser ignores file modes). Registered under Name() on first use; one set of faults
/// for the whole process, cleared by Reset.
class FaultyVfs {
public:
    /// Registers the layer (once) and returns its name for PreferenceStoreSettings::vfs.
    static const char* Name();
    /// No faults.
    static void Reset();
    /// Every write to a file, and every growth of the log's index, fails as a full disk does.
    static void SetDiskFull(bool full);
    /// Files (full paths) that open for reading only, as a file of mode 0444 does for its owner.
    static void SetReadOnly(std::set<std::string> files);
    /// Files (full paths) in a folder that allows reading only: they and their log open for
    /// reading only, and their log's index cannot be made where it does not exist yet.
    static void SetReadOnlyFolder(std::set<std::string> files);
    /// Files (full paths) that cannot be opened at all, as a file of another user with mode 0600.
    static void SetRefused(std::set<std::string> files);
};

}  // namespace engine
