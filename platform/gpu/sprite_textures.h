#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace engine {
class Texture2D;
}

namespace platform::gpu {

/// GL copies of the pictures image widgets show. A picture is uploaded when first drawn and again
/// only when its version moves; the copy of a picture that is gone (its scene unloaded) is
/// deleted at the next sweep. Every call needs the GL context current; Release before it goes.
class SpriteTextures {
public:
    /// The GL texture of that picture, uploaded or updated as needed; adds the bytes sent.
    unsigned Get(const std::shared_ptr<engine::Texture2D>& picture, std::uint64_t& uploadedBytes);
    /// Deletes the copies of pictures that no longer exist.
    void Sweep();
    void Release();
    /// Bytes the copies hold on the GPU.
    std::uint64_t GpuBytes() const { return mGpuBytes; }

private:
    struct Entry {
        std::weak_ptr<engine::Texture2D> picture;
        unsigned texture = 0;
        std::uint64_t version = 0;
        std::uint64_t bytes = 0;
    };
    void Delete(Entry& entry);

    std::unordered_map<const engine::Texture2D*, Entry> mEntries;
    std::uint64_t mGpuBytes = 0;
};

}  // namespace platform::gpu
