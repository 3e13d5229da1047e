#pragma once

#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/screen_rect.h"
#include "engine/ui/text_anchor.h"

namespace platform::interface {

class FontAtlas;

/// A glyph placed on the screen: its box and the atlas texture coordinates of the box's bottom-left
/// and top-right corners.
struct PlacedGlyph {
    engine::ScreenRect box;
    glm::vec2 uvBottomLeft{0.0f};
    glm::vec2 uvTopRight{0.0f};
};

/// How a text is set.
struct TextSetting {
    /// Em size in framebuffer pixels.
    float pixelSize = 24.0f;
    engine::FontStyle style = engine::FontStyle::Normal;
    engine::TextAnchor alignment = engine::TextAnchor::MiddleLeft;
    /// Lines wider than the rectangle wrap at spaces.
    bool wrap = true;
};

/// Sets a text into a rectangle (framebuffer pixels, y up): line breaks start lines, long lines
/// wrap at spaces, the block is aligned as told; text that does not fit spills over the edges.
/// Appends the visible glyphs to out. Nothing is placed when the atlas is empty.
void LayOutText(const FontAtlas& atlas, std::u32string_view text, const engine::ScreenRect& rect,
                const TextSetting& setting, std::vector<PlacedGlyph>& out);

/// Width in framebuffer pixels of one line of text set without wrapping.
float LineWidth(const FontAtlas& atlas, std::u32string_view line, const TextSetting& setting);

/// The size at which the text, set without wrapping, fits the rectangle: the setting's size when it
/// fits, else smaller, but not below minShare of it.
float FittingSize(const FontAtlas& atlas, std::u32string_view text, glm::vec2 rectSize,
                  const TextSetting& setting, float minShare = 0.5f);

}  // namespace platform::interface
