#pragma once

#include <glm/glm.hpp>

namespace engine {

/// An axis-aligned rectangle in screen pixels: origin at the bottom-left corner of the screen, x to
/// the right, y up (the same space as pointer and touch positions).
struct ScreenRect {
    glm::vec2 position{0.0f};  ///< bottom-left corner
    glm::vec2 size{0.0f};

    glm::vec2 Min() const { return position; }
    glm::vec2 Max() const { return position + size; }
    glm::vec2 Center() const { return position + size * 0.5f; }
    /// Edges included on the low side, excluded on the high side, so touching rectangles never
    /// both contain a point. An empty rectangle contains nothing.
    bool Contains(const glm::vec2& point) const {
        return point.x >= position.x && point.y >= position.y && point.x < position.x + size.x &&
               point.y < position.y + size.y;
    }
};

}  // namespace engine
