#pragma once

#include <glm/glm.hpp>

#include "engine/scene/component.h"
#include "engine/ui/screen_rect.h"

namespace engine {

/// Where a widget sits on the screen. The rectangle is placed relative to the nearest ancestor
/// that has a RectTransform (the screen when none): `anchoredPosition` is the offset of this
/// rectangle's bottom-left corner from the parent rectangle's bottom-left corner, in pixels.
class RectTransform : public Component {
public:
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 size{100.0f, 30.0f};

    /// The rectangle in screen pixels, with every parent's offset applied.
    ScreenRect ScreenRectangle() const;
    /// The nearest ancestor's RectTransform, or null.
    RectTransform* ParentRect() const;
    /// Places the rectangle so that it covers that screen rectangle.
    void SetScreenRectangle(const ScreenRect& rect);
};

}  // namespace engine
