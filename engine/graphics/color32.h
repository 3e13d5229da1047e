#pragma once

#include <cstdint>

#include "engine/graphics/color.h"

namespace engine {

/// An 8-bit-per-channel colour, the texel of a Texture2D and of PNG files.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr bool operator==(const Color32&) const = default;

    /// Each channel clamped to 0..1 (NaN as 0), times 255, rounded to the nearest step.
    static Color32 FromColor(const Color& c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
    /// 8-bit steps to 0..1 (0 and 255 map to exactly 0 and 1).
    static constexpr float kToFloat = 1.0f / 255.0f;
    /// Each channel times kToFloat.
    constexpr Color ToColor() const { return {r * kToFloat, g * kToFloat, b * kToFloat, a * kToFloat}; }

    static std::uint8_t ToByte(float v) {
        return static_cast<std::uint8_t>(Color::Clamp01(v) * 255.0f + 0.5f);
    }
};

static_assert(sizeof(Color32) == 4, "Color32 is read and written as packed RGBA bytes");

}  // namespace engine
