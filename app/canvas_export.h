#pragma once

#include <filesystem>
#include <string>

namespace app {

/// Writes the canvas of the active level's main ground (the texture-mode surface named
/// "MainGround", else the first texture-mode surface) as a PNG. Logs and returns false when the
/// active scene has none or the write fails.
bool ExportGroundCanvas(const std::filesystem::path& file);
/// Why a file cannot be written there (for the error message): a folder, a missing folder, the
/// system's reason for refusing.
std::string WhyNotWritable(const std::filesystem::path& file);

}  // namespace app
