/*
 * Reads a regular and a bold face, renders a fixed set of characters from each as distance fields,
 * packs them into one single-channel image and answers lookups of glyphs, kerning and line
 * metrics. Load fills both faces and then runs Bake, which rasterizes, places and copies; mLoaded
 * turns true only after that, and the lookups test it before they touch a face. Boxes, advances
 * and kerning are in bake pixels, so callers scale them to the text size they draw.
 */
#include "platform/interface/font_atlas.h"

#include <algorithm>
#include <cmath>

#include <stb_truetype.h>

#include "engine/data/file_bytes.h"
#include "engine/log/log.h"
#include "platform/interface/font_file.h"
#include "platform/interface/utf8.h"

namespace platform::interface {

namespace {

// Below this every character has a slot of its own; the rare ones above go through a map.
constexpr char32_t kDirectRange = 0x180;
constexpr int kNoGlyph = -1;
// A glyph's box may reach this many ems across before it counts as damage.
constexpr float kMaxGlyphEms = 4.0f;

std::u32string MakeCharacters() {
    std::u32string out;
    for (char32_t c = 0x20; c < 0x7F; ++c)
        out.push_back(c);
    // Latin-1 and Latin Extended-A: the Turkish letters ç ğ ı İ ö ş ü and their capitals are here.
    for (char32_t c = 0xA0; c < kDirectRange; ++c)
        out.push_back(c);
    for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2122})
        out.push_back(c);
    out.push_back(kReplacementCharacter);
    return out;
}

// A font path is outside data, and the rasterizer trusts every offset in the file: it is read
// through the bounded reader and checked whole before anything else sees it.
bool ReadFont(const std::string& path, std::vector<unsigned char>& out, FontTables& tables,
              std::string& error) {
    constexpr std::uintmax_t kMaxFontBytes = 64u << 20;
    std::string bytes;
    if (!engine::ReadRegularFile(path, kMaxFontBytes, bytes, error)) {
        return false;
    }
    out.assign(bytes.begin(), bytes.end());
    return CheckFontFile(out, tables, error);
}

}  // namespace

struct FontAtlas::Face {
    // info points into these bytes without copying them, so the vector must stay unchanged after
    // stbtt_InitFont and live as long as info does.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    FontTables tables;
    FontKerning kerning;
    float scale = 1.0f;
    float ascent = 0.0f;
    float descent = 0.0f;
    float lineGap = 0.0f;
    std::vector<Glyph> glyphs;
    std::array<int, kDirectRange> direct{};
    std::unordered_map<char32_t, int> others;
    int replacement = kNoGlyph;

    // Answers kNoGlyph with no fallback: Has depends on that to tell a baked character from a
    // replaced one, and Find adds the replacement itself.
    int IndexOf(char32_t c) const {
        if (c < kDirectRange)
            return direct[c];
        auto it = others.find(c);
        return it == others.end() ? kNoGlyph : it->second;
    }
};

// Both are defined here because destroying a unique_ptr<Face> needs the complete type, which the
// header only declares.
FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

const std::u32string& FontAtlas::Characters() {
    static const std::u32string characters = MakeCharacters();
    return characters;
}

FontAtlasSettings FontAtlasSettings::InFolder(const std::filesystem::path& folder) {
    FontAtlasSettings settings;
    settings.regularPath = (folder / "DejaVuSans.ttf").string();
    settings.boldPath = (folder / "DejaVuSans-Bold.ttf").string();
    return settings;
}

// Clearing mLoaded first makes the lookups answer empty if this load fails. A failure in either
// file drops both faces, so one never stays behind without the other.
bool FontAtlas::Load(const FontAtlasSettings& settings) {
    mSettings = settings;
    mLoaded = false;
    mPixels.clear();
    const std::string* paths[2] = {&settings.regularPath, &settings.boldPath};
    for (int i = 0; i < 2; ++i) {
        if (paths[i]->empty()) {
            engine::Log::Error("no font file named: texts are not drawn");
            mFaces = {};
            return false;
        }
        auto face = std::make_unique<Face>();
        std::string error;
        // The file check must come before stbtt_InitFont, which follows the file's offsets
        // unchecked. When only the latter fails, error is empty and the message goes without
        // brackets.
        if (!ReadFont(*paths[i], face->data, face->tables, error) ||
            !stbtt_InitFont(&face->info, face->data.data(), 0)) {
            engine::Log::Error("font " + *paths[i] + " cannot be read" +
                               (error.empty() ? "" : " (" + error + ")") + ": texts are not drawn");
            mFaces = {};
            return false;
        }
        face->kerning = FontKerning(face->data, face->tables);
        mFaces[static_cast<size_t>(i)] = std::move(face);
    }
    mLoaded = Bake();
    return mLoaded;
}

bool FontAtlas::Bake() {
    // Holds a position in the face's list rather than a Glyph pointer, since that vector still
    // grows while bitmaps are collected and growth would leave pointers dangling.
    struct Bitmap {
        Face* face;
        int glyph;
        unsigned char* pixels;
        int width, height;
    };
    std::vector<Bitmap> bitmaps;
    // The outline lies at value 128. With padding 4 the field changes by 32 a pixel, so it falls
    // to 0 exactly where the padding ends, 4 pixels outside.
    const float distanceScale = 128.0f / static_cast<float>(mSettings.padding);
    for (auto& face : mFaces) {
        face->scale = stbtt_ScaleForMappingEmToPixels(&face->info, mSettings.bakeEm);
        int ascent = 0, descent = 0, lineGap = 0;
        stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &lineGap);
        face->ascent = static_cast<float>(ascent) * face->scale;
        face->descent = static_cast<float>(descent) * face->scale;
        face->lineGap = static_cast<float>(lineGap) * face->scale;
        // The array starts zeroed and 0 is a valid position, so without this a character skipped
        // below would show the first baked glyph.
        face->direct.fill(kNoGlyph);
        for (char32_t c : Characters()) {
            // Index 0 is the font's missing-glyph entry: such characters get no slot, and Find
            // answers with the replacement. The space is exempt from that test.
            const int index = stbtt_FindGlyphIndex(&face->info, static_cast<int>(c));
            // A character map may name glyphs the font does not hold.
            if ((index == 0 && c != U' ') || index >= face->tables.glyphCount)
                continue;
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetGlyphBitmapBox(&face->info, index, face->scale, face->scale, &x0, &y0, &x1, &y1);
            // At 32 pixels an em the limit is 128 each way, or 136 with padding, which fits a 1024
            // texel row; the packing below needs each bitmap to fit one.
            if (x1 - x0 > kMaxGlyphEms * mSettings.bakeEm || y1 - y0 > kMaxGlyphEms * mSettings.bakeEm) {
                // Far larger than any letter: a damaged box would ask for an enormous bitmap.
                continue;
            }
            Glyph glyph;
            glyph.glyphIndex = index;
            int advance = 0, bearing = 0;
            stbtt_GetGlyphHMetrics(&face->info, index, &advance, &bearing);
            glyph.advance = static_cast<float>(advance) * face->scale;
            int w = 0, h = 0, xoff = 0, yoff = 0;
            unsigned char* sdf = stbtt_GetGlyphSDF(&face->info, face->scale, index, mSettings.padding, 128,
                                                   distanceScale, &w, &h, &xoff, &yoff);
            // stb returns null for a glyph without an outline, such as the space; it is still
            // stored, without a box, for its advance.
            if (sdf) {
                glyph.hasBox = true;
                // stb counts y down from the baseline; boxes here count up.
                glyph.boxMin = {static_cast<float>(xoff), static_cast<float>(-(yoff + h))};
                // With yoff -20 and h 26 the box runs from 6 below the baseline to 20 above it,
                // padding included.
                glyph.boxMax = {static_cast<float>(xoff + w), static_cast<float>(-yoff)};
                bitmaps.push_back({face.get(), static_cast<int>(face->glyphs.size()), sdf, w, h});
            }
            const int slot = static_cast<int>(face->glyphs.size());
            face->glyphs.push_back(glyph);
            if (c < kDirectRange)
                face->direct[c] = slot;
            else
                face->others[c] = slot;
        }
        // If the font has neither mark, replacement stays kNoGlyph and Find returns null for
        // characters without a slot.
        face->replacement = face->IndexOf(kReplacementCharacter);
        if (face->replacement == kNoGlyph)
            face->replacement = face->IndexOf(U'?');
    }

    // Shelf packing, tallest first, one texel apart so bilinear samples never reach a neighbour.
    std::vector<size_t> order(bitmaps.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return bitmaps[a].height > bitmaps[b].height; });
    struct Place {
        int x, y;
    };
    std::vector<Place> places(bitmaps.size());
    int x = 1, y = 1, shelf = 0;
    for (size_t i : order) {
        const Bitmap& b = bitmaps[i];
        if (x + b.width + 1 > mSettings.atlasWidth) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        places[i] = {x, y};
        x += b.width + 1;
        shelf = std::max(shelf, b.height);
    }
    mWidth = mSettings.atlasWidth;
    // Smallest power of two that holds the last shelf and its margin: y 200 with a shelf of 40
    // needs 241 rows and gets 256.
    mHeight = 1;
    while (mHeight < y + shelf + 1)
        mHeight *= 2;
    mPixels.assign(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight), 0);
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const Bitmap& b = bitmaps[i];
        for (int row = 0; row < b.height; ++row) {
            std::copy_n(b.pixels + static_cast<size_t>(row) * static_cast<size_t>(b.width), b.width,
                        mPixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(places[i].y + row) *
                                                                          static_cast<size_t>(mWidth) +
                                                                      static_cast<size_t>(places[i].x)));
        }
        Glyph& g = b.face->glyphs[static_cast<size_t>(b.glyph)];
        g.uvMin = {static_cast<float>(places[i].x) / static_cast<float>(mWidth),
                   static_cast<float>(places[i].y) / static_cast<float>(mHeight)};
        g.uvMax = {static_cast<float>(places[i].x + b.width) / static_cast<float>(mWidth),
                   static_cast<float>(places[i].y + b.height) / static_cast<float>(mHeight)};
        stbtt_FreeSDF(b.pixels, nullptr);
    }
    return true;
}

// Dereferences without a test, so callers check mLoaded first: after a failed load both pointers
// are null.
FontAtlas::Face& FontAtlas::FaceOf(engine::FontStyle style) const {
    return *mFaces[style == engine::FontStyle::Bold ? 1 : 0];
}

// The pointer refers into the face's list and is valid until the next Load, which replaces the
// faces.
const Glyph* FontAtlas::Find(engine::FontStyle style, char32_t codepoint) const {
    if (!mLoaded)
        return nullptr;
    const Face& face = FaceOf(style);
    int index = face.IndexOf(codepoint);
    if (index == kNoGlyph)
        index = face.replacement;
    return index == kNoGlyph ? nullptr : &face.glyphs[static_cast<size_t>(index)];
}

bool FontAtlas::Has(engine::FontStyle style, char32_t codepoint) const {
    return mLoaded && FaceOf(style).IndexOf(codepoint) != kNoGlyph;
}

// Both glyphs must come from this style's face, as glyph numbers mean something else in the other
// one. The font's units are scaled: -128 at a scale of 1/64 gives -2 pixels.
float FontAtlas::Kerning(engine::FontStyle style, const Glyph& left, const Glyph& right) const {
    if (!mLoaded)
        return 0.0f;
    const Face& face = FaceOf(style);
    return static_cast<float>(face.kerning.Advance(left.glyphIndex, right.glyphIndex)) * face.scale;
}

float FontAtlas::Ascent(engine::FontStyle style) const {
    return mLoaded ? FaceOf(style).ascent : 0.0f;
}

float FontAtlas::Descent(engine::FontStyle style) const {
    return mLoaded ? FaceOf(style).descent : 0.0f;
}

float FontAtlas::LineGap(engine::FontStyle style) const {
    return mLoaded ? FaceOf(style).lineGap : 0.0f;
}

}  // namespace platform::interface
