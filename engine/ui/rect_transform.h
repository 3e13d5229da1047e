#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/scene/component.h"
#include "engine/ui/screen_rect.h"

namespace engine {

/// Where a widget sits on the screen. The rectangle is placed relative to the nearest ancestor
/// that has a RectTransform (the screen when none): `anchoredPosition` is the offset of this
/// rectangle's bottom-left corner from the parent rectangle's bottom-left corner, in layout pixels
/// (the reference resolution's; see LayoutScaler for how they map onto the real screen).
class RectTransform : public Component {
public:
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 size{100.0f, 30.0f};

    /// The rectangle in layout pixels, with every parent's offset applied.
    ScreenRect LayoutRectangle() const;
    /// The rectangle on the current screen (LayoutScaler::ForScreen), in the pointer's pixels: where
    /// the widget is drawn and where it catches the pointer.
    ScreenRect ScreenRectangle() const;
    /// The nearest ancestor's RectTransform, or null.
    RectTransform* ParentRect() const;
    /// Places the rectangle so that it covers that rectangle of the current screen.
    void SetScreenRectangle(const ScreenRect& rect);

private:
    // ParentRect's answer, as an id (a parent freed without the epoch moving reads as a change),
    // and the structure epoch it holds for (GameObject::StructureEpoch).
    mutable ObjectId mParentRect;
    mutable std::uint64_t mParentRectEpoch = 0;
};

}  // namespace engine
