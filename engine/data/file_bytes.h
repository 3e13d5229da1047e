#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

/// The reader of every file from outside the program (content, fonts, settings, the saved game's
/// copies). Only a regular file is read: a folder, a FIFO, a device or a socket at the path is an
/// error reported at once (a FIFO would block the start for ever), as is a file of more than
/// maxBytes. False with the reason in error ("does not exist", "is a folder, not a file", "is not
/// a regular file", "is N bytes, more than the M allowed", "cannot be read (...)"); bytes is left
/// empty then.
bool ReadRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string& bytes,
                     std::string& error);

}  // namespace engine
