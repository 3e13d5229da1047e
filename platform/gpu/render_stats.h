#pragma once

#include <cstdint>
#include <string>

namespace platform::gpu {

/// What one frame of the front end cost the GPU side: counted by the renderer and the overlays.
struct RenderStats {
    int drawCalls = 0;
    /// Bytes of meshes, textures and instance data sent to the GPU this frame.
    std::uint64_t uploadedBytes = 0;
    /// Bytes of GPU buffers and textures held at the end of the frame.
    std::uint64_t gpuMemoryBytes = 0;
    /// Objects drawn and objects culled by the view.
    int drawnObjects = 0;
    int culledObjects = 0;

    /// One line for the log or an overlay.
    std::string Line() const {
        return "draw calls " + std::to_string(drawCalls) + ", uploaded " + std::to_string(uploadedBytes) +
               " B, GPU memory " + std::to_string(gpuMemoryBytes >> 10) + " KiB, objects " +
               std::to_string(drawnObjects) + " drawn / " + std::to_string(culledObjects) + " culled";
    }
};

}  // namespace platform::gpu
