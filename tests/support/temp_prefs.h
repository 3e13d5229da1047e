#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/prefs/preference_store.h"

namespace engine {

/// A fresh temporary folder, removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "offroad-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a temporary folder";
        }
        mPath = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

/// Points the process-wide store (engine::Prefs()) at an empty file in a temporary folder for the
/// lifetime of the object, then leaves it closed, empty and memory-only again.
class TempPrefs {
public:
    TempPrefs() : mFile(PrefsFileIn(mFolder.Path())) { EXPECT_TRUE(SetPrefsFile(mFile)); }
    ~TempPrefs() { SetPrefsFile({}); }
    TempPrefs(const TempPrefs&) = delete;
    TempPrefs& operator=(const TempPrefs&) = delete;

    const std::filesystem::path& File() const { return mFile; }
    /// Closes and opens the file again, as a restart of the game would.
    void Reopen() { EXPECT_TRUE(SetPrefsFile(mFile)); }

private:
    TempFolder mFolder;
    std::filesystem::path mFile;
};

}  // namespace engine
