#pragma once

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

namespace engine {

/// A colour or a canvas texel: four 32-bit floats, red, green, blue and alpha. Values are not
/// limited to 0..1; conversions to 8 bits clamp.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    /// Alpha defaults to opaque.
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha) {}
    explicit constexpr Color(const glm::vec4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}

    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    /// Transparent black, all channels 0.
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    constexpr glm::vec4 ToVec4() const { return {r, g, b, a}; }

    /// Each channel limited to 0..1; NaN becomes 0.
    Color Clamped01() const { return {Clamp01(r), Clamp01(g), Clamp01(b), Clamp01(a)}; }

    /// Channel-wise linear blend: t = 0 gives `from`, t = 1 gives `to`; t is not clamped.
    static constexpr Color Lerp(const Color& from, const Color& to, float t) {
        return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                from.a + (to.a - from.a) * t};
    }

    constexpr bool operator==(const Color&) const = default;

    /// 0..1, NaN counts as 0. (Drawing loops use texel::Clamp01, which does not branch.)
    static float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }
};

}  // namespace engine
