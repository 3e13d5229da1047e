/*
 * Puts a layer over SQLite's default VFS that forwards calls to it and turns chosen ones into
 * errors. The setters fill one process-wide set of faults behind a mutex, and Open, Write and
 * ShmMap consult it. Open wraps each real file in a File whose method table points here, so later
 * calls on that handle pass through these functions first. Refusal and read-only mode are settled
 * at open, so changing them leaves open handles as they were, while a full disk is checked at each
 * write or index growth.
 */
#include "tests/support/faulty_vfs.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace engine {
namespace {

struct Faults {
    std::mutex mutex;
    bool diskFull = false;
    std::set<std::string> readOnly;
    std::set<std::string> readOnlyFolder;
    std::set<std::string> refused;
};

Faults& State() {
    static Faults faults;
    return faults;
}

// Takes the mutex itself, which is not recursive, so a caller must not already hold it.
bool DiskFull() {
    std::lock_guard lock(State().mutex);
    return State().diskFull;
}

sqlite3_vfs* Real() {
    static sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    return real;
}

// The file handed to SQLite: our methods first, the real file's storage after it.
struct File {
    // Must stay the first member: SQLite passes a pointer to this base, and R casts it back to the
    // whole File.
    sqlite3_file base;
    // A separate allocation of the default layer's szOsFile bytes, made by Open and freed by
    // Close.
    sqlite3_file* real;
    // The store file this one belongs to (its own name without "-wal", "-journal").
    char main[512];
};

sqlite3_file* R(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

int Close(sqlite3_file* f) {
    int rc = R(f)->pMethods != nullptr ? R(f)->pMethods->xClose(R(f)) : SQLITE_OK;
    sqlite3_free(R(f));
    return rc;
}
int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
    return R(f)->pMethods->xRead(R(f), p, n, o);
}
int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    // The error comes back before the real file is touched, so a refused write leaves no partial
    // data.
    return DiskFull() ? SQLITE_FULL : R(f)->pMethods->xWrite(R(f), p, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return R(f)->pMethods->xTruncate(R(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    return R(f)->pMethods->xSync(R(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return R(f)->pMethods->xFileSize(R(f), size);
}
int Lock(sqlite3_file* f, int level) {
    return R(f)->pMethods->xLock(R(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return R(f)->pMethods->xUnlock(R(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return R(f)->pMethods->xCheckReservedLock(R(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return R(f)->pMethods->xFileControl(R(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return R(f)->pMethods->xSectorSize(R(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return R(f)->pMethods->xDeviceCharacteristics(R(f));
}
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    {
        const std::string main = reinterpret_cast<File*>(f)->main;
        // Held for this block only, because DiskFull below locks the same mutex. An index that
        // already exists is still mapped.
        std::lock_guard lock(State().mutex);
        if (State().readOnlyFolder.count(main) != 0 && access((main + "-shm").c_str(), F_OK) != 0) {
            // A read-only folder: the index cannot be created.
            return SQLITE_CANTOPEN;
        }
    }
    // A new index page is space on the disk.
    if (extend != 0 && DiskFull()) {
        return SQLITE_IOERR_SHMSIZE;
    }
    return R(f)->pMethods->xShmMap(R(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return R(f)->pMethods->xShmLock(R(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    R(f)->pMethods->xShmBarrier(R(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return R(f)->pMethods->xShmUnmap(R(f), deleteFlag);
}

// The entries are positional and must follow the order of sqlite3_io_methods. Version 2 covers the
// shared-memory methods but not xFetch and xUnfetch, so the last two stay null and reads and
// writes go through the functions above.
const sqlite3_io_methods kMethods = {
    2,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    nullptr,
    nullptr,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    // SQLite calls xClose even after a failed xOpen when pMethods is set, so it stays null until
    // the real open has succeeded.
    file->base.pMethods = nullptr;
    file->main[0] = '\0';
    std::string path = name != nullptr ? name : "";
    // The store's own file, and its log and index, share the rule of the main file.
    std::string main = path;
    // For example, "/d/store.db-wal" becomes "/d/store.db", the name that the fault sets are
    // searched for.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        if (main.size() > std::strlen(suffix) && main.ends_with(suffix)) {
            main.resize(main.size() - std::strlen(suffix));
        }
    }
    {
        std::lock_guard lock(State().mutex);
        if (State().refused.count(main) != 0) {
            return SQLITE_CANTOPEN;
        }
        const bool readOnly = State().readOnly.count(main) != 0 || State().readOnlyFolder.count(main) != 0;
        if (readOnly && (flags & SQLITE_OPEN_READWRITE) != 0) {
            // SQLITE_OPEN_CREATE has to go too, since SQLite allows it only together with
            // SQLITE_OPEN_READWRITE.
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
    }
    std::snprintf(file->main, sizeof file->main, "%s", main.c_str());
    file->real = static_cast<sqlite3_file*>(sqlite3_malloc(Real()->szOsFile));
    // Zeroed so that pMethods reads as null if the real open fails before setting it.
    std::memset(file->real, 0, static_cast<size_t>(Real()->szOsFile));
    int rc = Real()->xOpen(Real(), name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // A failed real open may still have set its methods, and then it must be closed before its
        // memory is freed.
        if (file->real->pMethods != nullptr) {
            file->real->pMethods->xClose(file->real);
        }
        sqlite3_free(file->real);
        return rc;
    }
    file->base.pMethods = &kMethods;
    return SQLITE_OK;
}

// Like the forwards below, it passes Real() instead of the pointer it was given, because the
// default layer's functions expect their own VFS object.
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    return Real()->xDelete(Real(), name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return Real()->xAccess(Real(), name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return Real()->xFullPathname(Real(), name, n, out);
}
int Randomness(sqlite3_vfs*, int n, char* out) {
    return Real()->xRandomness(Real(), n, out);
}
int Sleep(sqlite3_vfs*, int micro) {
    return Real()->xSleep(Real(), micro);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    return Real()->xCurrentTime(Real(), out);
}
int GetLastError(sqlite3_vfs*, int n, char* out) {
    return Real()->xGetLastError(Real(), n, out);
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return Real()->xCurrentTimeInt64(Real(), out);
}

}  // namespace

const char* FaultyVfs::Name() {
    static const char* name = [] {
        // Static because SQLite keeps the pointer after registration; the enclosing initializer
        // runs once, so repeated calls to Name register nothing new.
        static sqlite3_vfs vfs{};
        vfs.iVersion = 2;
        // SQLite allocates this many bytes for each handle before calling Open, which makes room
        // for the whole File.
        vfs.szOsFile = sizeof(File);
        vfs.mxPathname = Real()->mxPathname;
        vfs.zName = "offroad-faulty";
        vfs.xOpen = Open;
        vfs.xDelete = Delete;
        vfs.xAccess = Access;
        vfs.xFullPathname = FullPathname;
        vfs.xRandomness = Randomness;
        vfs.xSleep = Sleep;
        vfs.xCurrentTime = CurrentTime;
        vfs.xGetLastError = GetLastError;
        vfs.xCurrentTimeInt64 = CurrentTimeInt64;
        // The 0 leaves the default VFS in place, so only connections that ask for this name meet
        // the faults.
        sqlite3_vfs_register(&vfs, 0);
        return vfs.zName;
    }();
    return name;
}

void FaultyVfs::Reset() {
    std::lock_guard lock(State().mutex);
    State().diskFull = false;
    State().readOnly.clear();
    State().readOnlyFolder.clear();
    State().refused.clear();
}

void FaultyVfs::SetDiskFull(bool full) {
    std::lock_guard lock(State().mutex);
    State().diskFull = full;
}

// Replaces the earlier set instead of adding to it.
void FaultyVfs::SetReadOnly(std::set<std::string> files) {
    std::lock_guard lock(State().mutex);
    State().readOnly = std::move(files);
}

void FaultyVfs::SetReadOnlyFolder(std::set<std::string> files) {
    std::lock_guard lock(State().mutex);
    State().readOnlyFolder = std::move(files);
}

void FaultyVfs::SetRefused(std::set<std::string> files) {
    std::lock_guard lock(State().mutex);
    State().refused = std::move(files);
}

}  // namespace engine
