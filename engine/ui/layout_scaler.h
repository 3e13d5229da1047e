#pragma once

#include <glm/glm.hpp>

#include "engine/ui/screen_rect.h"

namespace engine {

/// The resolution screens are laid out for.
struct LayoutScalerSettings {
    glm::vec2 referenceResolution{1280.0f, 720.0f};
};

/// Maps layout rectangles (pixels of the reference resolution) onto a screen of any size: the
/// reference screen is scaled uniformly to fit inside the screen and centred, so nothing is cut at
/// 4:3 or at a phone's 19.5:9. A rectangle edge that lies on an edge of the reference screen stays
/// on that edge of the real screen, so full-screen panels and overlays cover the whole screen and
/// bars along an edge stretch with it. The pointer query and the drawing both place widgets with it.
class LayoutScaler {
public:
    explicit LayoutScaler(glm::vec2 screenSize, const LayoutScalerSettings& settings = {});
    /// The scaler of the engine's current screen size.
    static LayoutScaler ForScreen();

    /// Screen pixels per layout pixel.
    float Scale() const { return mScale; }
    /// Screen position of the reference screen's bottom-left corner.
    glm::vec2 Offset() const { return mOffset; }

    ScreenRect ToScreen(const ScreenRect& layout) const;
    /// The inverse of ToScreen for every rectangle ToScreen makes.
    ScreenRect ToLayout(const ScreenRect& screen) const;
    /// A rectangle that keeps to edges of the real screen instead of the centred reference screen:
    /// per axis, anchor 0 keeps its distance (in scaled layout pixels) to the low edge (left,
    /// bottom), 1 to the high edge, 0.5 stays with the centred reference screen; between, in
    /// proportion. The size is scaled as ToScreen scales it. A thumb control or a HUD corner of a
    /// 16:9 layout so sits at the edges of a 19.5:9 phone instead of inside a centred band.
    ScreenRect ToScreen(const ScreenRect& layout, glm::vec2 anchor) const;
    /// The inverse of the anchored ToScreen.
    ScreenRect ToLayout(const ScreenRect& screen, glm::vec2 anchor) const;

private:
    float ToScreenEdge(float edge, int axis) const;
    float ToLayoutEdge(float edge, int axis) const;

    glm::vec2 mScreen;
    glm::vec2 mReference;
    float mScale = 1.0f;
    glm::vec2 mOffset{0.0f};
};

}  // namespace engine
