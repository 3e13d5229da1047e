#pragma once

#include <cstdint>

namespace engine {

/// What a texture stores; drawing picks its sampler from this once per draw.
enum class TextureKind {
    Image,   ///< Texture2D: 8-bit RGBA
    Canvas,  ///< RenderTexture: four 32-bit floats per texel
};

/// Base of every texture a material can hold. Texel rows run from the top edge (row 0, v = 1) to
/// the bottom edge (v = 0); x runs left to right (u = 0 to 1). The renderer flips rows on upload
/// where its API counts from the bottom.
class Texture {
public:
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    TextureKind Kind() const { return mKind; }

    /// Grows by one at every change of the texels; the renderer re-uploads when it moves.
    std::uint64_t Version() const { return mVersion; }
    /// Records a change made through raw texel access.
    void MarkChanged() { ++mVersion; }

    /// Largest width or height any texture may have.
    static constexpr int kMaxSide = 16384;

protected:
    Texture(TextureKind kind, int width, int height) : mWidth(width), mHeight(height), mKind(kind) {}

private:
    int mWidth;
    int mHeight;
    TextureKind mKind;
    std::uint64_t mVersion = 0;
};

}  // namespace engine
