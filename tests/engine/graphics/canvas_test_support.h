/*
 * Small helpers shared by the canvas tests: they build pictures and square canvases, find the area
 * a draw has touched, and compare two canvases by value.
 */
#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "engine/graphics/canvas_drawing.h"
#include "engine/graphics/color32.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/texture2d.h"

namespace canvas_test {

/// A picture whose texel (x, y) is fn(x, y).
inline std::shared_ptr<engine::Texture2D> MakeImage(int w, int h,
                                                    const std::function<engine::Color32(int, int)>& fn) {
    auto image = engine::Texture2D::Create(w, h);
    // A fatal ASSERT_TRUE cannot be used here, because it returns without a value and this
    // function returns the image.
    EXPECT_TRUE(image);
    // Texels are visited row by row with x running fastest. Callers that pass a random generator
    // rely on this order to get the same picture from the same seed.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image->SetPixel32(x, y, fn(x, y));
        }
    }
    return image;
}

inline std::shared_ptr<engine::Texture2D> Solid(int w, int h, engine::Color32 c) {
    return MakeImage(w, h, [c](int, int) { return c; });
}

inline std::shared_ptr<engine::RenderTexture> MakeCanvas(int side) {
    auto canvas = engine::RenderTexture::Create(side, side);
    EXPECT_TRUE(canvas);
    return canvas;
}

/// Bounding box and count of texels that differ from `clean`.
struct Touched {
    // The box starts inside out, so the first texel found sets all four sides. The maxima are
    // inclusive: a single texel at (3, 4) gives 3..3 and 4..4. With count 0 the box means nothing.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    long count = 0;
};

inline Touched FindTouched(const engine::RenderTexture& canvas, const engine::Color& clean = {}) {
    Touched t;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            if (canvas.GetPixel(x, y) != clean) {
                t.minX = std::min(t.minX, x);
                t.minY = std::min(t.minY, y);
                t.maxX = std::max(t.maxX, x);
                t.maxY = std::max(t.maxY, y);
                ++t.count;
            }
        }
    }
    return t;
}

// Compares floats by value, so -0.0 equals 0.0 and a NaN makes the canvases differ. The size check
// also keeps std::equal from running past a shorter b.
inline bool SameTexels(const engine::RenderTexture& a, const engine::RenderTexture& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        return false;
    }
    auto da = a.Data();
    auto db = b.Data();
    return std::equal(da.begin(), da.end(), db.begin());
}

}  // namespace canvas_test
