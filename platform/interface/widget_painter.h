#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/ui/layout_scaler.h"
#include "platform/interface/text_layout.h"

namespace engine {
class GameObject;
class Image;
class Scene;
class Selectable;
class Slider;
class Text;
class Toggle;
}  // namespace engine

namespace platform::interface {

class FontAtlas;
class UiBatcher;

/// The look of the parts widgets do not carry themselves.
struct WidgetLook {
    /// Corner radius of buttons and of panels that do not touch the screen's edges, layout pixels.
    float cornerRadius = 10.0f;
    /// The mark inside a toggle that is on, and the well inside one that is off.
    glm::vec4 toggleOnMark{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 toggleOffWell{0.1f, 0.1f, 0.12f, 0.9f};
    /// The part of a slider's track up to its value, and its handle.
    glm::vec4 sliderFill{0.95f, 0.6f, 0.12f, 1.0f};
    glm::vec4 sliderHandle{1.0f, 1.0f, 1.0f, 1.0f};
    /// A soft shadow under texts keeps them readable over the scene.
    glm::vec4 textShadow{0.0f, 0.0f, 0.0f, 0.45f};
    /// Shadow offset as a share of the font size.
    float textShadowOffset = 0.06f;
    /// Room a best-fit text keeps from its rectangle's sides (x) and top and bottom (y), layout pixels.
    glm::vec2 fitMargin{6.0f, 2.0f};
    /// The ring around the widget that holds the keyboard and pad focus: width in layout pixels.
    float focusRing = 4.0f;
    glm::vec4 focusColor{1.0f, 1.0f, 1.0f, 0.9f};
};

/// Turns the active scene's widgets into quads, in hierarchy order, at the rectangles the pointer
/// query uses: images (colour, fill amount, sprite), texts, buttons, toggles and sliders tinted by
/// their state (the tint follows the state over the colour block's fade time), layout groups (by
/// their arranged children) and animator opacity (the fade overlay). No GL: tests and benchmarks
/// run it alone.
class WidgetPainter {
public:
    explicit WidgetPainter(const FontAtlas& atlas, WidgetLook look = {},
                           engine::LayoutScalerSettings layout = {});

    /// Paints every active widget of the scene for a framebuffer of that size. tintSeconds is the
    /// real time since the last paint (tints fade over it).
    void Paint(const engine::Scene& scene, glm::vec2 framebufferSize, float tintSeconds, UiBatcher& out);
    /// One line of text with its top-left corner at that framebuffer position (y down from the top).
    void PaintLine(const std::string& utf8, glm::vec2 topLeft, float pixelSize, const glm::vec4& color,
                   glm::vec2 framebufferSize, UiBatcher& out);

private:
    struct TintState {
        glm::vec4 tint{1.0f};
        glm::vec4 from{1.0f};
        glm::vec4 to{1.0f};
        float progress = 1.0f;
        std::uint64_t frame = 0;
    };

    struct CachedText {
        std::string text;
        engine::ScreenRect rect;
        TextSetting setting;
        std::vector<PlacedGlyph> glyphs;
        float shadowOffset = 0.0f;
        std::uint64_t frame = 0;
    };

    void PaintObject(const engine::GameObject& object, const engine::LayoutScaler& scaler, UiBatcher& out);
    void PaintImage(const engine::Image& image, const engine::ScreenRect& rect, const glm::vec4& color,
                    float radius, UiBatcher& out);
    void PaintText(const engine::Text& text, const engine::ScreenRect& rect, const glm::vec4& color,
                   float scale, UiBatcher& out);
    void PaintToggle(const engine::Toggle& toggle, const engine::ScreenRect& rect, float opacity, float scale,
                     UiBatcher& out);
    void PaintSlider(const engine::Slider& slider, const engine::ScreenRect& rect, float opacity,
                     UiBatcher& out);
    /// The state tint of the selectable whose target is that graphic, faded toward its state.
    glm::vec4 TintFor(const engine::Selectable& selectable);
    void Glyphs(const std::vector<PlacedGlyph>& glyphs, glm::vec2 offset, const glm::vec4& color,
                UiBatcher& out);

    const FontAtlas& mAtlas;
    WidgetLook mLook;
    engine::LayoutScalerSettings mLayout;
    float mTintSeconds = 0.0f;
    glm::vec2 mScreen{1.0f};
    std::uint64_t mFrame = 0;
    std::unordered_map<engine::ObjectId, TintState, engine::ObjectIdHash> mTints;
    std::unordered_map<engine::ObjectId, CachedText, engine::ObjectIdHash> mTexts;
    std::vector<PlacedGlyph> mGlyphs;
};

}  // namespace platform::interface
