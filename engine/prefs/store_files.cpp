/*
 * Treats a store on disk as a set of files sharing one base name, using plain file operations and
 * no database calls. Setting a damaged store aside picks one free name for the whole set, then
 * renames its parts one by one. Copying instead reads the originals and writes a matching pair
 * into another folder, which a ScratchFolder can provide. Both report failure as an empty path
 * with the reason in error.
 */
#include "engine/prefs/store_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <ctime>
#include <fstream>

#include "engine/data/file_bytes.h"

namespace engine {
namespace {

std::string Stamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

// Looks at the entry itself and not at what a link points to, so a dangling link still counts as
// taking the name.
bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// A saved game is small; a copy larger than this is not one.
constexpr std::uintmax_t kMaxCopyBytes = 256u << 20;

bool WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
    return std::filesystem::path(file.string() + std::string(suffix));
}

bool AnyFileOf(const std::filesystem::path& file) {
    return Exists(file) || Exists(WithSuffix(file, "-wal")) || Exists(WithSuffix(file, "-journal"));
}

// The stamp is UTC in steps of one second, so a second call within that second can find its base
// taken and needs the counter. Log and journal names are tested too, because SQLite would pair a
// leftover one with the file moved there.
std::filesystem::path DamagedName(const std::filesystem::path& path) {
    const std::string base = path.string() + ".damaged-" + Stamp();
    std::filesystem::path aside = base;
    for (int n = 2; AnyFileOf(aside); ++n)
        aside = base + "-" + std::to_string(n);
    return aside;
}

std::filesystem::path MoveAside(const std::filesystem::path& file, std::string& error,
                                const std::function<void()>& beforeRename) {
    const std::filesystem::path aside = DamagedName(file);
    std::error_code ec;
    for (std::string_view journal : {"-wal", "-journal", ""}) {
        const std::filesystem::path from = WithSuffix(file, journal);
        if (!Exists(from))
            continue;
        if (beforeRename)
            beforeRename();
        std::filesystem::rename(from, WithSuffix(aside, journal), ec);
        if (ec) {
            error = from.filename().string() + ": " + ec.message();
            return {};
        }
        SyncFolder(file.parent_path());
    }
    // SQLite can rebuild the index from the log, so it is deleted instead of moved, and a failure
    // here is ignored.
    std::filesystem::remove(WithSuffix(file, "-shm"), ec);
    return aside;
}

void SyncFolder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which stands for the current folder.
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

ScratchFolder::ScratchFolder() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "offroad-prefs-XXXXXX").string();
    // mkdtemp fills in the X characters in place, so pattern then holds the real name. On failure
    // mPath stays empty, which also keeps the destructor from removing anything.
    if (!ec && mkdtemp(pattern.data()) != nullptr)
        mPath = pattern;
}

ScratchFolder::~ScratchFolder() {
    if (!mPath.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
}

std::filesystem::path CopyStoreWithLog(const std::filesystem::path& file, const std::filesystem::path& folder,
                                       std::string& error) {
    const std::filesystem::path copy = folder / file.filename();
    // The log only grows between checkpoints, and only a checkpoint writes the file: a file that
    // reads the same before and after the log was read pairs with that log.
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::string before;
        std::string log;
        std::string after;
        if (!ReadRegularFile(file, kMaxCopyBytes, before, error)) {
            error = file.filename().string() + " " + error;
            return {};
        }
        if (!ReadRegularFile(WithSuffix(file, "-wal"), kMaxCopyBytes, log, error)) {
            error = WithSuffix(file, "-wal").filename().string() + " " + error;
            return {};
        }
        if (!ReadRegularFile(file, kMaxCopyBytes, after, error)) {
            error = file.filename().string() + " " + error;
            return {};
        }
        if (before != after)
            continue;
        // The log is named after the copy because SQLite looks for it beside the file it opens.
        if (!WriteBytes(copy, before) || !WriteBytes(WithSuffix(copy, "-wal"), log)) {
            error = "cannot write a private copy in " + folder.string();
            return {};
        }
        return copy;
    }
    error = "it changed at every read";
    return {};
}

}  // namespace engine
