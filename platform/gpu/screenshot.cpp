/*
 * Reads the window's framebuffer back into a top-first, opaque image and, for a screenshot,
 * encodes that image as PNG and writes it to disk. Each step hands its result to the next, and a
 * failed one ends the chain with null or false. The GL context must be current, and the picture
 * must be read before the buffers are swapped.
 */
#include "platform/gpu/screenshot.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/graphics/png.h"
#include "engine/graphics/texture2d.h"
#include "engine/log/log.h"
#include "platform/gpu/gl.h"

namespace platform::gpu {

std::shared_ptr<engine::Texture2D> ReadFramebuffer(int width, int height) {
    std::shared_ptr<engine::Texture2D> image = engine::Texture2D::Create(width, height);
    if (!image) {
        return nullptr;
    }
    std::vector<unsigned char> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Rows must arrive without padding, because the copy below steps through them by exactly width
    // * 4 bytes. The setting stays in force afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    if (glGetError() != GL_NO_ERROR) {
        engine::Log::Error("screenshot: the framebuffer cannot be read");
        return nullptr;
    }
    // GL counts rows from the bottom; pictures are stored top first. The window is opaque.
    auto pixels = image->Pixels();
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<unsigned char*>(pixels.data() + static_cast<size_t>(y) * width);
        // With a height of 3, output row 0 takes GL row 2, row 1 takes row 1 and row 2 takes row
        // 0.
        std::memcpy(out, rows.data() + static_cast<size_t>(height - 1 - y) * rowBytes, rowBytes);
        for (int x = 0; x < width; ++x) {
            out[x * 4 + 3] = 255;
        }
    }
    return image;
}

bool WriteScreenshot(const std::string& path, int width, int height) {
    std::shared_ptr<engine::Texture2D> image = ReadFramebuffer(width, height);
    if (!image) {
        return false;
    }
    const std::vector<std::uint8_t> bytes = engine::Png::Encode(*image);
    if (bytes.empty()) {
        return false;
    }
    // A failure to make the folder is not reported here, since the write that follows then fails
    // and gives its own error. A bare file name has an empty parent and needs no folder.
    std::error_code ignored;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, ignored);
    }
    std::string error;
    if (!engine::Png::WriteFile(path, bytes, &error)) {
        engine::Log::Error("screenshot: '" + path + "' cannot be written: " + error);
        return false;
    }
    engine::Log::Info("screenshot written: " + path + " (" + std::to_string(width) + "x" +
                      std::to_string(height) + ")");
    return true;
}

}  // namespace platform::gpu
