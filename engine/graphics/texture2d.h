#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "engine/graphics/color.h"
#include "engine/graphics/color32.h"
#include "engine/graphics/texture.h"

namespace engine {

/// An 8-bit RGBA picture (track graphics, starting and repair pictures, read-back images).
/// Pixel (x, y): x from the left, y from the top row.
class Texture2D : public Texture {
public:
    /// A transparent black picture; null, with an error in the log, when the size is outside
    /// 1..kMaxSide or the memory cannot be had.
    static std::shared_ptr<Texture2D> Create(int width, int height);

    /// The texel; coordinates outside the picture are clamped to its edge.
    Color32 GetPixel32(int x, int y) const;
    /// The texel as floats 0..1; coordinates outside are clamped to the edge.
    Color GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }
    /// Sets a texel; outside the picture nothing happens.
    void SetPixel32(int x, int y, Color32 c);
    /// Sets a texel from floats, clamped to 0..1 and rounded to 8 bits.
    void SetPixel(int x, int y, const Color& c) { SetPixel32(x, y, Color32::FromColor(c)); }

    /// Bilinear sample at texture coordinates (u to the right, v upward: v = 1 is the top row),
    /// clamped to the edge texels. Values 0..1.
    Color SampleBilinear(float u, float v) const;

    /// All texels, row by row from the top. The writable view counts as a change.
    std::span<const Color32> Pixels() const { return mPixels; }
    std::span<Color32> Pixels() {
        MarkChanged();
        return mPixels;
    }

    /// The texels as floats 0..255 (exact), four a texel, made at the first call after a change
    /// (Version) and shared until the next; turned draws read it instead of converting at every tap.
    /// Writes through a span of Pixels() kept across a draw need a MarkChanged() afterwards.
    std::shared_ptr<const std::vector<float>> FloatTexels() const;

private:
    Texture2D(int width, int height, std::vector<Color32> pixels);

    std::vector<Color32> mPixels;
    mutable std::mutex mFloatMutex;
    mutable std::shared_ptr<const std::vector<float>> mFloats;
    mutable std::uint64_t mFloatsVersion = 0;
};

}  // namespace engine
