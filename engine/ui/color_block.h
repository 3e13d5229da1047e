#pragma once

#include <glm/glm.hpp>

namespace engine {

/// The tints a selectable widget puts on its target graphic in each state; the tint is multiplied
/// into the graphic's own colour when drawn, so the graphic's colour stays what the game set.
struct ColorBlock {
    glm::vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    /// The keyboard and pad focus: plainly brighter and warmer than the rest, so it reads across
    /// a room.
    glm::vec4 selectedColor{1.0f, 1.0f, 0.45f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// Scales every tint (clamped to 1 to 5 when the tint is computed).
    float colorMultiplier = 1.0f;
    /// Seconds a front end takes to blend from one tint to the next.
    float fadeDuration = 0.1f;
};

}  // namespace engine
