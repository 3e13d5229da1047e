#pragma once

namespace engine {

/// An axis-aligned rectangle in pixel space: (x, y) is the top-left corner, y grows downward.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace engine
