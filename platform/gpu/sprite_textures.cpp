/*
 * Keeps one linear-filtered, edge-clamped RGBA8 GL texture per picture, keyed by the picture's
 * address. Get creates or refreshes the copy on demand, while Sweep and Release delete copies, and
 * all three keep the shared byte total in step. The weak pointer in an entry tells whether the
 * address still belongs to the same picture.
 */
#include "platform/gpu/sprite_textures.h"

#include <GLES3/gl3.h>

#include <utility>

#include "engine/graphics/texture2d.h"

namespace platform::gpu {

unsigned SpriteTextures::Get(const std::shared_ptr<engine::Texture2D>& picture,
                             std::uint64_t& uploadedBytes) {
    if (!picture)
        return 0;
    // Creates an empty entry on first sight; texture 0 there means nothing is uploaded yet.
    Entry& entry = mEntries[picture.get()];
    // A new picture may sit at the address of one that is gone.
    if (entry.texture != 0 && entry.picture.lock() != picture)
        Delete(entry);
    if (entry.texture != 0 && entry.version == picture->Version())
        return entry.texture;
    const bool fresh = entry.texture == 0;
    if (fresh)
        glGenTextures(1, &entry.texture);
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Rows go up top row first, so v = 0 samples the top of the picture.
    const auto pixels = std::as_const(*picture).Pixels();
    const std::uint64_t bytes = pixels.size_bytes();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->Width(), picture->Height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels.data());
    if (fresh) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // The subtraction may wrap when a picture shrinks, but the unsigned sum wraps back: 400 held
    // and 100 new takes 300 off the total.
    mGpuBytes += bytes - entry.bytes;
    entry.bytes = bytes;
    entry.picture = picture;
    entry.version = picture->Version();
    uploadedBytes += bytes;
    return entry.texture;
}

void SpriteTextures::Sweep() {
    for (auto it = mEntries.begin(); it != mEntries.end();) {
        if (it->second.picture.expired()) {
            Delete(it->second);
            it = mEntries.erase(it);
        } else {
            ++it;
        }
    }
}

// Leaves the emptied entry in the map, so Get can refill it and Sweep can erase it by iterator.
void SpriteTextures::Delete(Entry& entry) {
    if (entry.texture != 0)
        glDeleteTextures(1, &entry.texture);
    mGpuBytes -= entry.bytes;
    entry = Entry{};
}

void SpriteTextures::Release() {
    for (auto& [key, entry] : mEntries)
        Delete(entry);
    mEntries.clear();
}

}  // namespace platform::gpu
