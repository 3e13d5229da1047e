/*
 * Keeps an 8-bit picture in one row-major array and reads it back as bytes, as bilinear samples or
 * as a cached float copy. Create checks the size before it allocates, so the accessors can clamp
 * and index knowing there is at least one texel. SetPixel32 raises the version inherited from
 * Texture, and FloatTexels compares that version with the one its copy was made from to decide
 * whether to convert again.
 */
#include "engine/graphics/texture2d.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "engine/log/log.h"

namespace engine {

Texture2D::Texture2D(int width, int height, std::vector<Color32> pixels)
    : Texture(TextureKind::Image, width, height), mPixels(std::move(pixels)) {}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        Log::Error("Texture2D: size " + size + " is outside 1.." + std::to_string(kMaxSide));
        return nullptr;
    }
    try {
        std::vector<Color32> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        // The constructor is private, so std::make_shared could not call it.
        return std::shared_ptr<Texture2D>(new Texture2D(width, height, std::move(pixels)));
    } catch (const std::bad_alloc&) {
        Log::Error("Texture2D: not enough memory for " + size);
        return nullptr;
    }
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    x = std::clamp(x, 0, Width() - 1);
    y = std::clamp(y, 0, Height() - 1);
    return mPixels[static_cast<std::size_t>(y) * Width() + x];
}

void Texture2D::SetPixel32(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
        return;
    }
    mPixels[static_cast<std::size_t>(y) * Width() + x] = c;
    MarkChanged();
}

std::shared_ptr<const std::vector<float>> Texture2D::FloatTexels() const {
    const std::lock_guard<std::mutex> lock(mFloatMutex);
    // Both versions start at 0, so the null test is what makes the first call convert a picture
    // that was never written.
    if (!mFloats || mFloatsVersion != Version()) {
        // A new vector replaces the old one instead of being refilled, so a caller still holding
        // the earlier pointer keeps its texels unchanged.
        auto floats = std::make_shared<std::vector<float>>(mPixels.size() * 4);
        float* out = floats->data();
        for (const Color32& c : mPixels) {
            *out++ = c.r;
            *out++ = c.g;
            *out++ = c.b;
            *out++ = c.a;
        }
        mFloats = std::move(floats);
        mFloatsVersion = Version();
    }
    return mFloats;
}

Color Texture2D::SampleBilinear(float u, float v) const {
    // Texel centres sit at half-integer positions; rows count from the top.
    const float sx = u * Width() - 0.5f;
    // With a height of 4, v = 0.5 gives 1.5: an even mix of rows 1 and 2.
    const float sy = (1.0f - v) * Height() - 0.5f;
    const float fx0 = std::floor(sx);
    const float fy0 = std::floor(sy);
    const int x0 = static_cast<int>(std::clamp(fx0, -1.0f, static_cast<float>(Width())));
    const int y0 = static_cast<int>(std::clamp(fy0, -1.0f, static_cast<float>(Height())));
    // For an infinite position the subtraction would give NaN, so the weight falls back to 0.
    const float tx = std::isfinite(sx) ? sx - fx0 : 0.0f;
    const float ty = std::isfinite(sy) ? sy - fy0 : 0.0f;
    const Color top = Color::Lerp(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
    const Color bottom = Color::Lerp(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
    return Color::Lerp(top, bottom, ty);
}

}  // namespace engine
