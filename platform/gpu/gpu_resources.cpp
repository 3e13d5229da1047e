/*
 * Keeps GPU copies of engine meshes and textures, made when first asked for and refreshed when the
 * source's change count or version moves. Entries are found by the source's address and hold it
 * weakly, so the cache keeps no source alive. Each use stamps the entry with the current frame;
 * EndFrame frees what has expired or gone unused for too long and then advances the frame. Uploads
 * add to mUploaded, and mMemory follows the bytes of the live entries. Everything that creates,
 * updates or releases needs the GL context current.
 */
#include "platform/gpu/gpu_resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/graphics/mesh.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/texture2d.h"
#include "platform/gpu/half_float.h"

namespace platform::gpu {
namespace {

// Compares control blocks, not addresses: a new object at the address of a destroyed one has
// another control block, because the weak pointer still holds the old one. Without this test such
// an object would be drawn with its predecessor's data.
template <class T>
bool SameOwner(const std::weak_ptr<T>& held, const std::shared_ptr<T>& live) {
    return !held.owner_before(live) && !live.owner_before(held) && !held.expired();
}

std::uint64_t TextureBytes(int width, int height, bool canvas, CanvasPrecision precision) {
    // Widened before multiplying, so large sizes do not overflow an int.
    const std::uint64_t texels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (canvas) {
        return texels * (precision == CanvasPrecision::Half ? 8u : 4u);
    }
    // A full mipmap chain adds about a third: 256x256 takes 262144 bytes at the top level and is
    // counted as 349525.
    return texels * 4u * 4u / 3u;  // with its mipmaps
}

}  // namespace

GpuResources::~GpuResources() {
    ReleaseAll();
}

// Finds or makes the GPU copy and returns null for a mesh with nothing to draw. The pointer leads
// into the cache entry, so it must not be kept past a call that may release that entry.
const GpuMesh* GpuResources::Mesh(const std::shared_ptr<engine::Mesh>& mesh) {
    if (!mesh || mesh->VertexCount() == 0 || mesh->Triangles().empty()) {
        return nullptr;
    }
    // Deferred normals are computed now, so that their change is part of what this upload sends.
    mesh->UpdateNormals();
    auto it = mMeshes.find(mesh.get());
    // The address is known but belongs to another mesh now, so the old GL objects go before the
    // entry is made anew.
    if (it != mMeshes.end() && !SameOwner(it->second.owner, mesh)) {
        ReleaseMesh(it->second);
        mMeshes.erase(it);
        it = mMeshes.end();
    }
    if (it == mMeshes.end()) {
        it = mMeshes.emplace(mesh.get(), MeshEntry{}).first;
        it->second.owner = mesh;
        UploadMesh(it->second, *mesh, true);
    } else if (it->second.changeCount != mesh->ChangeCount()) {
        UploadMesh(it->second, *mesh, false);
    }
    it->second.lastUsed = mFrame;
    return &it->second.gpu;
}

// Interleaves the vertices from first up to but not including last and writes them into the bound
// array buffer, which must be this mesh's and already large enough. Vertices 10 to 14 are 4
// vertices of 12 floats, written from byte 480.
void GpuResources::UploadVertices(const engine::Mesh& mesh, int first, int last) {
    const auto& positions = mesh.Vertices();
    const auto& normals = mesh.Normals();
    const auto& uvs = mesh.Uvs();
    const auto& colours = mesh.Colours();
    // An attribute array of the wrong length is ignored as a whole and replaced by a default:
    // normal straight up, uv zero, colour white. The vertex layout thus stays the same for every
    // mesh.
    const bool hasNormals = normals.size() == positions.size();
    const bool hasUvs = uvs.size() == positions.size();
    const bool hasColours = colours.size() == positions.size();
    mVertexScratch.resize(static_cast<size_t>(last - first) * kVertexFloats);
    float* out = mVertexScratch.data();
    for (int i = first; i < last; ++i, out += kVertexFloats) {
        const auto k = static_cast<size_t>(i);
        const glm::vec3 p = positions[k];
        const glm::vec3 n = hasNormals ? normals[k] : glm::vec3(0.0f, 1.0f, 0.0f);
        const glm::vec2 uv = hasUvs ? uvs[k] : glm::vec2(0.0f);
        const glm::vec4 c = hasColours ? colours[k] : glm::vec4(1.0f);
        const float v[kVertexFloats] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.x, c.y, c.z, c.w};
        std::copy(v, v + kVertexFloats, out);
    }
    const auto bytes = static_cast<GLsizeiptr>(mVertexScratch.size() * sizeof(float));
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first) * kVertexFloats * sizeof(float), bytes,
                    mVertexScratch.data());
    mUploaded += static_cast<std::uint64_t>(bytes);
}

// Brings the buffers up to date, sending only the changed vertex range when the size is unchanged
// and the mesh can name one. The first call for an entry also creates the GL objects.
void GpuResources::UploadMesh(MeshEntry& entry, const engine::Mesh& mesh, bool whole) {
    GpuMesh& gpu = entry.gpu;
    const int vertexCount = mesh.VertexCount();
    const bool resized = gpu.vertexCount != vertexCount || gpu.vertexArray == 0;
    if (gpu.vertexArray == 0) {
        glGenVertexArrays(1, &gpu.vertexArray);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
        glBindVertexArray(gpu.vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
        const GLsizei stride = kVertexFloats * sizeof(float);
        // Position, normal, uv and colour go to attributes 0 to 3, at byte offsets 0, 12, 24 and
        // 32.
        const int sizes[4] = {3, 3, 2, 4};
        int offset = 0;
        for (GLuint a = 0; a < 4; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)));
            offset += sizes[a] * static_cast<int>(sizeof(float));
        }
    } else {
        // The vertex array remembers its index buffer but not the GL_ARRAY_BUFFER binding, so only
        // the latter is bound again.
        glBindVertexArray(gpu.vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    }
    const GLenum usage = mesh.IsDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    if (resized) {
        const auto vertexBytes = static_cast<GLsizeiptr>(vertexCount) * kVertexFloats * sizeof(float);
        // Allocates without data; the old contents are gone, so whole is set to send every vertex.
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, usage);
        gpu.vertexCount = vertexCount;
        whole = true;
    }
    const engine::MeshChanges changes = mesh.ChangesSince(entry.changeCount);
    engine::VertexRange range = changes.vertices;
    if (whole || range.Empty()) {
        // A change the mesh did not place (or the first upload) covers every vertex.
        range = {0, vertexCount};
    }
    // Keeps the range inside the buffer, with last not below first.
    range.first = std::clamp(range.first, 0, vertexCount);
    range.last = std::clamp(range.last, range.first, vertexCount);
    if (!range.Empty()) {
        UploadVertices(mesh, range.first, range.last);
    }
    // The count is compared as well, so the indices go up if their number differs even when no
    // triangle change is reported.
    if (whole || changes.triangles || gpu.indexCount != static_cast<int>(mesh.Triangles().size())) {
        const auto& triangles = mesh.Triangles();
        const auto indexBytes = static_cast<GLsizeiptr>(triangles.size() * sizeof(int));
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, triangles.data(), usage);
        mUploaded += static_cast<std::uint64_t>(indexBytes);
        gpu.indexCount = static_cast<int>(triangles.size());
    }
    // Unbound so that a later index buffer binding does not end up in this mesh's vertex array.
    glBindVertexArray(0);
    // Takes out the old size before adding the new one, so a repeated upload is not counted twice.
    mMemory -= entry.bytes;
    entry.bytes = static_cast<std::uint64_t>(vertexCount) * kVertexFloats * sizeof(float) +
                  static_cast<std::uint64_t>(gpu.indexCount) * sizeof(int);
    mMemory += entry.bytes;
    entry.changeCount = mesh.ChangeCount();
}

// Finds, makes or refreshes the GL texture and returns its name, 0 for no texture. The precision
// matters only for canvases. With sentBytes given, the bytes of this call are added there and kept
// out of the general upload count.
GLuint GpuResources::Texture(const std::shared_ptr<engine::Texture>& texture, CanvasPrecision precision,
                             std::uint64_t* sentBytes) {
    if (!texture) {
        return 0;
    }
    const std::uint64_t before = mUploaded;
    auto it = mTextures.find(texture.get());
    if (it != mTextures.end() && !SameOwner(it->second.owner, texture)) {
        ReleaseTexture(it->second);
        mTextures.erase(it);
        it = mTextures.end();
    }
    const bool canvas = texture->Kind() == engine::TextureKind::Canvas;
    // A canvas kept in bytes has nothing more to show in half floats, at twice the GPU memory.
    if (canvas &&
        static_cast<const engine::RenderTexture&>(*texture).Format() == engine::CanvasFormat::Unorm8) {
        precision = CanvasPrecision::Byte;
    }
    // Storage made by glTexStorage2D has a fixed format, so a change of precision needs a new
    // texture.
    if (it != mTextures.end() && canvas && it->second.precision != precision) {
        ReleaseTexture(it->second);
        mTextures.erase(it);
        it = mTextures.end();
    }
    if (it == mTextures.end()) {
        it = mTextures.emplace(texture.get(), TextureEntry{}).first;
        it->second.owner = texture;
        CreateTexture(it->second, *texture, precision);
    } else if (it->second.version != texture->Version()) {
        UpdateTexture(it->second, *texture, false);
    }
    it->second.lastUsed = mFrame;
    if (sentBytes != nullptr) {
        *sentBytes += mUploaded - before;
        // If the count stood at 1000 and this call sent 256 bytes, the caller's counter gains 256
        // and mUploaded returns to 1000.
        mUploaded = before;
    }
    return it->second.name;
}

void GpuResources::CreateTexture(TextureEntry& entry, const engine::Texture& texture,
                                 CanvasPrecision precision) {
    entry.canvas = texture.Kind() == engine::TextureKind::Canvas;
    entry.precision = precision;
    glGenTextures(1, &entry.name);
    glBindTexture(GL_TEXTURE_2D, entry.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int w = texture.Width();
    const int h = texture.Height();
    if (entry.canvas) {
        const GLenum format = precision == CanvasPrecision::Half ? GL_RGBA16F : GL_RGBA8;
        // A canvas gets a single level and a filter without mipmaps, so a partial update has no
        // smaller levels to rebuild.
        glTexStorage2D(GL_TEXTURE_2D, 1, format, w, h);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    } else {
        // Enough levels to get down to one texel: 1024x512 has log2 of 10 for the longer side,
        // hence 11 levels.
        const int levels = 1 + static_cast<int>(std::floor(std::log2(static_cast<double>(std::max(w, h)))));
        glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, w, h);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, entry.canvas ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, entry.canvas ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    entry.bytes = TextureBytes(w, h, entry.canvas, precision);
    mMemory += entry.bytes;
    // The storage is still undefined at this point, so the whole picture is sent.
    UpdateTexture(entry, texture, true);
}

// Sends new contents into existing storage. An ordinary picture goes up in full and has its
// mipmaps rebuilt; a canvas sends just its changed rectangle unless whole is set.
void GpuResources::UpdateTexture(TextureEntry& entry, const engine::Texture& texture, bool whole) {
    glBindTexture(GL_TEXTURE_2D, entry.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int w = texture.Width();
    if (!entry.canvas) {
        const auto& image = static_cast<const engine::Texture2D&>(texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, texture.Height(), GL_RGBA, GL_UNSIGNED_BYTE,
                        image.Pixels().data());
        glGenerateMipmap(GL_TEXTURE_2D);
        mUploaded += static_cast<std::uint64_t>(w) * texture.Height() * 4u;
        entry.version = texture.Version();
        return;
    }
    const auto& canvas = static_cast<const engine::RenderTexture&>(texture);
    // Asked on a whole upload too: what changes next is then told apart from what went up now.
    const engine::TexelRect changed = canvas.ChangedSince(entry.version);
    const engine::TexelRect rect = whole ? engine::TexelRect{0, 0, w, texture.Height()} : changed;
    // Recorded before the early return, so a version without changed texels is not looked at
    // again.
    entry.version = texture.Version();
    if (rect.Empty()) {
        return;
    }
    // x1 and y1 are exclusive: a rectangle from (8, 4) to (24, 12) is 16 by 8 texels, or 512
    // channel values, which take 1024 bytes as half floats and 512 as bytes.
    const int rw = rect.x1 - rect.x0;
    const int rh = rect.y1 - rect.y0;
    const size_t floats = static_cast<size_t>(rw) * static_cast<size_t>(rh) * 4;
    // Rows go up as stored (row 0 first); the shaders read with v flipped.
    if (entry.precision == CanvasPrecision::Half) {
        mHalfScratch.resize(floats);
        // The rectangle may be narrower than the canvas, so its rows are packed tightly into the
        // scratch buffer, as GL reads them with an alignment of 1.
        for (int y = 0; y < rh; ++y) {
            FloatsToHalves(canvas.Row(rect.y0 + y) + static_cast<size_t>(rect.x0) * 4,
                           mHalfScratch.data() + static_cast<size_t>(y) * rw * 4,
                           static_cast<size_t>(rw) * 4);
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, rect.x0, rect.y0, rw, rh, GL_RGBA, GL_HALF_FLOAT,
                        mHalfScratch.data());
        mUploaded += floats * 2u;
    } else if (canvas.Format() == engine::CanvasFormat::Unorm8) {
        mByteScratch.resize(floats);
        for (int y = 0; y < rh; ++y) {
            std::memcpy(mByteScratch.data() + static_cast<size_t>(y) * rw * 4,
                        canvas.ByteRow(rect.y0 + y) + rect.x0, static_cast<size_t>(rw) * 4);
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, rect.x0, rect.y0, rw, rh, GL_RGBA, GL_UNSIGNED_BYTE,
                        mByteScratch.data());
        mUploaded += floats;
    } else {
        mByteScratch.resize(floats);
        for (int y = 0; y < rh; ++y) {
            const float* in = canvas.Row(rect.y0 + y) + static_cast<size_t>(rect.x0) * 4;
            std::uint8_t* out = mByteScratch.data() + static_cast<size_t>(y) * rw * 4;
            for (int i = 0; i < rw * 4; ++i) {
                const float v = in[i];
                // Clamps to 0..1 and rounds to the nearest byte: 0.5 becomes 128 and 1.2 becomes
                // 255. A NaN fails the first comparison and becomes 0.
                out[i] = static_cast<std::uint8_t>(v > 0.0f ? (v < 1.0f ? v * 255.0f + 0.5f : 255.0f) : 0.0f);
            }
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, rect.x0, rect.y0, rw, rh, GL_RGBA, GL_UNSIGNED_BYTE,
                        mByteScratch.data());
        mUploaded += floats;
    }
}

// Frees the entries for which release(expired, lastUsed) is true. The GL objects are deleted
// before the erase, since dropping the entry would lose their names, and erase supplies the next
// iterator.
template <class Predicate>
void GpuResources::ReleaseWhere(Predicate release) {
    for (auto it = mMeshes.begin(); it != mMeshes.end();) {
        if (release(it->second.owner.expired(), it->second.lastUsed)) {
            ReleaseMesh(it->second);
            it = mMeshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = mTextures.begin(); it != mTextures.end();) {
        if (release(it->second.owner.expired(), it->second.lastUsed)) {
            ReleaseTexture(it->second);
            it = mTextures.erase(it);
        } else {
            ++it;
        }
    }
}

void GpuResources::EndFrame() {
    // Judged before the frame advances, so something used in this frame has an age of 0.
    ReleaseWhere(
        [this](bool gone, std::int64_t lastUsed) { return gone || mFrame - lastUsed > kUnusedFrames; });
    ++mFrame;
}

// Frees everything not asked for since the last EndFrame, so it belongs after the frame's uses;
// straight after EndFrame nothing carries the new frame number and the whole cache would go.
void GpuResources::ReleaseUnused() {
    ReleaseWhere([this](bool, std::int64_t lastUsed) { return lastUsed != mFrame; });
}

void GpuResources::ReleaseAll() {
    // The entries are released one by one before the maps are cleared, which keeps mMemory in
    // step.
    for (auto& [key, entry] : mMeshes) {
        ReleaseMesh(entry);
    }
    mMeshes.clear();
    for (auto& [key, entry] : mTextures) {
        ReleaseTexture(entry);
    }
    mTextures.clear();
}

// Reading resets the count, so each call reports what was sent since the one before.
std::uint64_t GpuResources::TakeUploadedBytes() {
    const std::uint64_t bytes = mUploaded;
    mUploaded = 0;
    return bytes;
}

void GpuResources::ReleaseMesh(MeshEntry& entry) {
    if (entry.gpu.vertexArray != 0) {
        glDeleteVertexArrays(1, &entry.gpu.vertexArray);
        glDeleteBuffers(1, &entry.gpu.vertexBuffer);
        glDeleteBuffers(1, &entry.gpu.indexBuffer);
    }
    // Names and byte count are zeroed, so releasing the entry again deletes nothing and leaves
    // mMemory unchanged.
    entry.gpu = {};
    mMemory -= entry.bytes;
    entry.bytes = 0;
}

void GpuResources::ReleaseTexture(TextureEntry& entry) {
    if (entry.name != 0) {
        glDeleteTextures(1, &entry.name);
    }
    entry.name = 0;
    mMemory -= entry.bytes;
    entry.bytes = 0;
}

}  // namespace platform::gpu
