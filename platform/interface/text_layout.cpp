/*
 * Turns text into placed glyph quads and answers how wide or how large a text comes out. Measuring
 * and line breaking work in bake pixels, the atlas's own scale, and results are multiplied by
 * pixelSize / BakeEm to reach framebuffer pixels. LayOutText first has the text cut into lines
 * with known widths, then aligns the block and walks a pen along each line. The pen follows the
 * same advance and kerning rules as the measuring code, so aligned lines end where they were
 * measured to end.
 */
#include "platform/interface/text_layout.h"

#include <algorithm>

#include "platform/interface/font_atlas.h"

namespace platform::interface {

namespace {

// Indices into the whole text, end exclusive. The space or line break that ended the line belongs
// to no line.
struct Line {
    size_t begin = 0;
    size_t end = 0;
    float width = 0.0f;  // bake pixels
};

/// Width of text[begin, end) in bake pixels, kerning included.
float MeasureBake(const FontAtlas& atlas, engine::FontStyle style, std::u32string_view text) {
    float width = 0.0f;
    const Glyph* previous = nullptr;
    for (char32_t c : text) {
        const Glyph* g = atlas.Find(style, c);
        // A character without a glyph adds nothing and leaves previous alone, so its two
        // neighbours are kerned as a pair. LayOutText must skip in the same way or widths and
        // positions drift apart.
        if (!g)
            continue;
        if (previous)
            width += atlas.Kerning(style, *previous, *g);
        width += g->advance;
        previous = g;
    }
    return width;
}

/// Breaks the text into lines: at line breaks, and at the last space that keeps a line within
/// maxWidth (bake pixels; a word longer than that keeps a line of its own).
void BreakLines(const FontAtlas& atlas, engine::FontStyle style, std::u32string_view text, float maxWidth,
                std::vector<Line>& lines) {
    size_t start = 0;
    // The bound includes text.size(), so an empty text gives one empty line and "a\n" gives two,
    // the second empty.
    while (start <= text.size()) {
        size_t stop = text.find(U'\n', start);
        if (stop == std::u32string_view::npos)
            stop = text.size();
        size_t lineStart = start;
        while (true) {
            const std::u32string_view rest = text.substr(lineStart, stop - lineStart);
            const float restWidth = MeasureBake(atlas, style, rest);
            if (maxWidth <= 0.0f || restWidth <= maxWidth) {
                lines.push_back({lineStart, stop, restWidth});
                break;
            }
            // The longest prefix ending before a space that fits.
            size_t cut = std::u32string_view::npos;
            for (size_t i = rest.find(U' '); i != std::u32string_view::npos; i = rest.find(U' ', i + 1)) {
                // Prefixes grow with each space, so the first one too wide ends the search and cut
                // keeps the last that fitted.
                if (MeasureBake(atlas, style, rest.substr(0, i)) > maxWidth)
                    break;
                cut = i;
            }
            if (cut == std::u32string_view::npos) {
                // No space fits: break after the first word instead, which then spills over.
                cut = rest.find(U' ');
                if (cut == std::u32string_view::npos) {
                    lines.push_back({lineStart, stop, restWidth});
                    break;
                }
            }
            lines.push_back({lineStart, lineStart + cut, MeasureBake(atlas, style, rest.substr(0, cut))});
            // Steps over the space as well, so it starts no line and each pass moves forward even
            // when cut is 0.
            lineStart += cut + 1;
        }
        start = stop + 1;
    }
}

}  // namespace

float LineWidth(const FontAtlas& atlas, std::u32string_view line, const TextSetting& setting) {
    if (!atlas.IsLoaded())
        return 0.0f;
    return MeasureBake(atlas, setting.style, line) * setting.pixelSize / atlas.BakeEm();
}

// Width and height both grow linearly with the size, so one division per axis finds the fit and
// the tighter axis wins. A text 300 pixels wide at size 24 in a 200 pixel rectangle gets share
// 2/3, so size 16; with minShare 0.5 it never drops below 12.
float FittingSize(const FontAtlas& atlas, std::u32string_view text, glm::vec2 rectSize,
                  const TextSetting& setting, float minShare) {
    if (!atlas.IsLoaded() || setting.pixelSize <= 0.0f)
        return setting.pixelSize;
    float widest = 0.0f;
    int lines = 0;
    for (size_t start = 0; start <= text.size(); ++lines) {
        size_t stop = text.find(U'\n', start);
        if (stop == std::u32string_view::npos)
            stop = text.size();
        widest = std::max(widest, MeasureBake(atlas, setting.style, text.substr(start, stop - start)));
        start = stop + 1;
    }
    const engine::FontStyle style = setting.style;
    const float lineHeight = atlas.Ascent(style) - atlas.Descent(style) + atlas.LineGap(style);
    // The line gap counts between lines only, so a single line is just ascent minus descent high.
    // LayOutText computes its block height the same way.
    const float height =
        static_cast<float>(lines - 1) * lineHeight + atlas.Ascent(style) - atlas.Descent(style);
    const float scale = setting.pixelSize / atlas.BakeEm();
    float share = 1.0f;
    if (widest * scale > rectSize.x && widest > 0.0f)
        share = std::min(share, rectSize.x / (widest * scale));
    if (height * scale > rectSize.y && height > 0.0f)
        share = std::min(share, rectSize.y / (height * scale));
    return setting.pixelSize * std::max(share, minShare);
}

void LayOutText(const FontAtlas& atlas, std::u32string_view text, const engine::ScreenRect& rect,
                const TextSetting& setting, std::vector<PlacedGlyph>& out) {
    if (!atlas.IsLoaded() || text.empty() || setting.pixelSize <= 0.0f)
        return;
    const engine::FontStyle style = setting.style;
    const float scale = setting.pixelSize / atlas.BakeEm();
    std::vector<Line> lines;
    // The wrap width is divided by scale because lines are measured in bake pixels; 0 turns
    // wrapping off.
    BreakLines(atlas, style, text, setting.wrap ? rect.size.x / scale : 0.0f, lines);

    const float ascent = atlas.Ascent(style) * scale;
    const float descent = atlas.Descent(style) * scale;
    const float lineHeight = (atlas.Ascent(style) - atlas.Descent(style) + atlas.LineGap(style)) * scale;
    // BreakLines yields at least one line, so the unsigned size() - 1 cannot wrap around.
    const float blockHeight = static_cast<float>(lines.size() - 1) * lineHeight + (ascent - descent);
    const int anchor = static_cast<int>(setting.alignment);
    // The anchor value counts row by row, three columns each: 5 gives row 1 and column 2, middle
    // right.
    const int row = anchor / 3;     // 0 upper, 1 middle, 2 lower
    const int column = anchor % 3;  // 0 left, 1 centre, 2 right
    float top = rect.Max().y;
    if (row == 1)
        top = rect.Center().y + blockHeight * 0.5f;
    else if (row == 2)
        top = rect.Min().y + blockHeight;

    // With y up, the first baseline lies one ascent below the block's top, and later ones step
    // down by lineHeight.
    float baseline = top - ascent;
    for (const Line& line : lines) {
        const float width = line.width * scale;
        float x = rect.Min().x;
        if (column == 1)
            x = rect.Center().x - width * 0.5f;
        else if (column == 2)
            x = rect.Max().x - width;
        const Glyph* previous = nullptr;
        for (size_t i = line.begin; i < line.end; ++i) {
            const Glyph* g = atlas.Find(style, text[i]);
            if (!g)
                continue;
            if (previous)
                x += atlas.Kerning(style, *previous, *g) * scale;
            if (g->hasBox) {
                PlacedGlyph placed;
                placed.box.position = {x + g->boxMin.x * scale, baseline + g->boxMin.y * scale};
                placed.box.size = (g->boxMax - g->boxMin) * scale;
                // The v values are swapped because the atlas's v grows downwards while the box's y
                // grows upwards.
                placed.uvBottomLeft = {g->uvMin.x, g->uvMax.y};
                placed.uvTopRight = {g->uvMax.x, g->uvMin.y};
                out.push_back(placed);
            }
            // Glyphs without a box place nothing but still move the pen.
            x += g->advance * scale;
            previous = g;
        }
        baseline -= lineHeight;
    }
}

}  // namespace platform::interface
