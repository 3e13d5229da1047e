#pragma once

#include <glm/glm.hpp>

#include "engine/scene/component.h"

namespace engine {

/// Base of the widgets that draw something (images, texts): a colour, and whether the widget
/// catches the pointer (blocks what is behind it and counts for the pointer-over-widget query).
class Graphic : public Behaviour {
public:
    /// True: the pointer over this widget's rectangle counts as over a widget.
    bool raycastTarget = true;

    glm::vec4 Color() const { return mColor; }
    void SetColor(const glm::vec4& color) { mColor = color; }

private:
    glm::vec4 mColor{1.0f};
};

}  // namespace engine
