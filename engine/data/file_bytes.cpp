#include "engine/data/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace engine {

bool ReadRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string& bytes,
                     std::string& error) {
    bytes.clear();
    // Without O_NONBLOCK the open itself waits for a writer when the path is a FIFO; the type is
    // then checked on the opened descriptor, so nothing can be swapped in between.
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int code = errno;
        error =
            code == ENOENT ? "does not exist" : "cannot be read (" + std::string(std::strerror(code)) + ")";
        return false;
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0;
    if (!ok) {
        error = "cannot be read (" + std::string(std::strerror(errno)) + ")";
    } else if (S_ISDIR(info.st_mode)) {
        error = "is a folder, not a file";
        ok = false;
    } else if (!S_ISREG(info.st_mode)) {
        error = "is not a regular file";
        ok = false;
    } else if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        error = "is " + std::to_string(info.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
                " allowed";
        ok = false;
    }
    if (ok) {
        try {
            // Read to the end rather than to the size seen: a file may grow meanwhile (a log being
            // written), but never past the bound.
            const std::uintmax_t limit = maxBytes < UINTMAX_MAX ? maxBytes + 1 : maxBytes;
            bytes.resize(static_cast<size_t>(info.st_size) + 1);
            size_t got = 0;
            for (;;) {
                if (got == bytes.size())
                    bytes.resize(static_cast<size_t>(std::min<std::uintmax_t>(bytes.size() * 2, limit)));
                const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    error = "cannot be read (" + std::string(std::strerror(errno)) + ")";
                    ok = false;
                    break;
                }
                if (n == 0)
                    break;
                got += static_cast<size_t>(n);
                if (got > maxBytes) {
                    error = "grew past the " + std::to_string(maxBytes) + " bytes allowed";
                    ok = false;
                    break;
                }
            }
            bytes.resize(got);
        } catch (const std::exception& failure) {
            error = std::string("cannot be read (") + failure.what() + ")";
            ok = false;
        }
    }
    close(fd);
    if (!ok)
        bytes.clear();
    return ok;
}

}  // namespace engine
