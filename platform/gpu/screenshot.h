#pragma once

#include <memory>
#include <string>

namespace engine {
class Texture2D;
}

namespace platform::gpu {

/// The window framebuffer's current picture (what was drawn this frame, before it is shown), top row
/// first; null when it cannot be read.
std::shared_ptr<engine::Texture2D> ReadFramebuffer(int width, int height);

/// Writes the current picture of the framebuffer as a PNG file; false, logged, on failure.
bool WriteScreenshot(const std::string& path, int width, int height);

}  // namespace platform::gpu
