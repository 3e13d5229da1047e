#pragma once

#include <filesystem>

namespace content {

/// The folder the build's content (levels, terrain, textures, service settings) is read from,
/// found at run time: the folder named by the OFFROAD_CONTENT environment variable when set, else
/// the first of <executable folder>/content, <executable folder>/../content (a test binary one level
/// down a build tree) and <executable folder>/../share/offroad/content (an installed build) that
/// holds a levels folder. Falls back to ./content. Found once and kept.
const std::filesystem::path& ContentDir();

/// The folder of the interface's faces and their licence, inside the content folder.
std::filesystem::path FontDir();

/// The folder the running executable lies in (empty when the system does not say).
std::filesystem::path ExecutableDir();

}  // namespace content
