/*
 * Converts rectangles between layout pixels and screen pixels. The constructor derives one uniform
 * scale and a centring offset, which every conversion then only reads. The plain conversions map
 * each edge separately and snap the outer ones, so they can stretch a rectangle; the anchored ones
 * shift and scale it whole.
 */
#include "engine/ui/layout_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/render/screen.h"

namespace engine {

namespace {
// Layout positions are sums of whole or simple pixel values; an edge this close counts as on it.
constexpr float kEdgeTolerance = 0.01f;
}  // namespace

// Sizes below one pixel count as one, so mScale stays above zero and the inverse mappings can
// divide by it.
LayoutScaler::LayoutScaler(glm::vec2 screenSize, const LayoutScalerSettings& settings)
    : mScreen(glm::max(screenSize, glm::vec2(1.0f))),
      mReference(glm::max(settings.referenceResolution, glm::vec2(1.0f))) {
    mScale = std::min(mScreen.x / mReference.x, mScreen.y / mReference.y);
    // A 1600x720 screen with a 1280x720 reference gives scale 1 and offset (160, 0).
    mOffset = (mScreen - mReference * mScale) * 0.5f;
}

LayoutScaler LayoutScaler::ForScreen() {
    return LayoutScaler(Screen::Size());
}

float LayoutScaler::ToScreenEdge(float edge, int axis) const {
    if (std::fabs(edge) <= kEdgeTolerance)
        return 0.0f;
    if (std::fabs(edge - mReference[axis]) <= kEdgeTolerance)
        return mScreen[axis];
    // With that offset, edge 0 snaps to 0 but edge 640 lands on 800, so a 640-wide panel at the
    // left becomes 800 wide.
    return mOffset[axis] + edge * mScale;
}

float LayoutScaler::ToLayoutEdge(float edge, int axis) const {
    if (std::fabs(edge) <= kEdgeTolerance)
        return 0.0f;
    if (std::fabs(edge - mScreen[axis]) <= kEdgeTolerance)
        return mReference[axis];
    return (edge - mOffset[axis]) / mScale;
}

ScreenRect LayoutScaler::ToScreen(const ScreenRect& layout) const {
    const glm::vec2 lo{ToScreenEdge(layout.Min().x, 0), ToScreenEdge(layout.Min().y, 1)};
    const glm::vec2 hi{ToScreenEdge(layout.Max().x, 0), ToScreenEdge(layout.Max().y, 1)};
    // A rectangle beyond the reference screen's edge could come out inverted; it stays empty.
    return ScreenRect{lo, glm::max(hi - lo, glm::vec2(0.0f))};
}

ScreenRect LayoutScaler::ToLayout(const ScreenRect& screen) const {
    const glm::vec2 lo{ToLayoutEdge(screen.Min().x, 0), ToLayoutEdge(screen.Min().y, 1)};
    const glm::vec2 hi{ToLayoutEdge(screen.Max().x, 0), ToLayoutEdge(screen.Max().y, 1)};
    return ScreenRect{lo, glm::max(hi - lo, glm::vec2(0.0f))};
}

ScreenRect LayoutScaler::ToScreen(const ScreenRect& layout, glm::vec2 anchor) const {
    // Maps anchor 0..1 to -1..1 offsets: 0 cancels mOffset, 0.5 leaves it, 1 doubles it.
    const glm::vec2 shift = (2.0f * glm::clamp(anchor, 0.0f, 1.0f) - 1.0f) * mOffset;
    return ScreenRect{mOffset + shift + layout.position * mScale, layout.size * mScale};
}

ScreenRect LayoutScaler::ToLayout(const ScreenRect& screen, glm::vec2 anchor) const {
    // Undoes ToScreen only when given the same anchor.
    const glm::vec2 shift = (2.0f * glm::clamp(anchor, 0.0f, 1.0f) - 1.0f) * mOffset;
    return ScreenRect{(screen.position - mOffset - shift) / mScale, screen.size / mScale};
}

}  // namespace engine
