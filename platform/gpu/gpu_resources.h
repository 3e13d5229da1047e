#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gpu/gl.h"

namespace engine {
class Mesh;
class Texture;
}  // namespace engine

namespace platform::gpu {

/// How a canvas (four float channels) is kept on the GPU: the quality levels choose.
enum class CanvasPrecision {
    Byte,  ///< RGBA8: a quarter of the float canvas's memory, steps of 1/255
    Half,  ///< RGBA16F
};

/// A mesh as the GPU holds it: interleaved vertices and 32-bit indices.
struct GpuMesh {
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    int vertexCount = 0;
    int indexCount = 0;
};

/// The GPU copies of the CPU meshes and textures, for the scene and the interface alike. Each is
/// uploaded once and updated only when its change counter moves: a mesh by the vertex range that
/// changed since the count it last had, a canvas by the rectangle that changed since its version
/// (nothing is cleared on the engine's side, so other consumers see the same changes). Copies whose CPU
/// resource is gone, or that went unused for a while (a scene that was unloaded), are released at the end of
/// a frame. Needs the GL context current.
class GpuResources {
public:
    /// Interleaved vertex layout: position 3, normal 3, uv 2, colour 4 floats.
    static constexpr int kVertexFloats = 12;
    /// Frames a copy may go unused before it is released.
    static constexpr int kUnusedFrames = 300;

    GpuResources() = default;
    ~GpuResources();
    GpuResources(const GpuResources&) = delete;
    GpuResources& operator=(const GpuResources&) = delete;

    /// The mesh's GPU copy, brought up to date; null for an empty mesh.
    const GpuMesh* Mesh(const std::shared_ptr<engine::Mesh>& mesh);
    /// The texture's GPU name, brought up to date (canvases at the given precision); 0 for none.
    /// The bytes sent count toward this cache's total, or toward `sentBytes` when given (a caller
    /// that reports its own uploads).
    GLuint Texture(const std::shared_ptr<engine::Texture>& texture, CanvasPrecision precision,
                   std::uint64_t* sentBytes = nullptr);

    /// Ends a frame: releases copies whose CPU resource is gone or that went unused.
    void EndFrame();
    /// Releases the copies not used in the current frame (the scene before this one was unloaded).
    void ReleaseUnused();
    /// Releases everything (the context is about to go).
    void ReleaseAll();

    /// Bytes sent since the last call, and starts counting anew.
    std::uint64_t TakeUploadedBytes();
    /// Adds bytes sent by someone else (instance data) to this frame's count.
    void CountUpload(std::uint64_t bytes) { mUploaded += bytes; }
    /// Bytes of the GPU copies held now.
    std::uint64_t MemoryBytes() const { return mMemory; }
    int MeshCount() const { return static_cast<int>(mMeshes.size()); }
    int TextureCount() const { return static_cast<int>(mTextures.size()); }

private:
    struct MeshEntry {
        std::weak_ptr<engine::Mesh> owner;
        GpuMesh gpu;
        std::uint64_t changeCount = 0;
        std::uint64_t bytes = 0;
        std::int64_t lastUsed = 0;
    };
    struct TextureEntry {
        std::weak_ptr<engine::Texture> owner;
        GLuint name = 0;
        std::uint64_t version = 0;
        CanvasPrecision precision = CanvasPrecision::Half;
        bool canvas = false;
        std::uint64_t bytes = 0;
        std::int64_t lastUsed = 0;
    };

    void UploadMesh(MeshEntry& entry, const engine::Mesh& mesh, bool whole);
    void UploadVertices(const engine::Mesh& mesh, int first, int last);
    void CreateTexture(TextureEntry& entry, const engine::Texture& texture, CanvasPrecision precision);
    void UpdateTexture(TextureEntry& entry, const engine::Texture& texture, bool whole);
    /// Releases the copies for which release(owner gone, frame last used) holds.
    template <class Predicate>
    void ReleaseWhere(Predicate release);
    void ReleaseMesh(MeshEntry& entry);
    void ReleaseTexture(TextureEntry& entry);

    std::unordered_map<const engine::Mesh*, MeshEntry> mMeshes;
    std::unordered_map<const engine::Texture*, TextureEntry> mTextures;
    std::vector<float> mVertexScratch;
    std::vector<std::uint16_t> mHalfScratch;
    std::vector<std::uint8_t> mByteScratch;
    std::uint64_t mUploaded = 0;
    std::uint64_t mMemory = 0;
    std::int64_t mFrame = 0;
};

}  // namespace platform::gpu
