#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/text_anchor.h"

namespace platform::interface {

/// Where the faces come from and how finely their glyphs are baked.
struct FontAtlasSettings {
    /// The faces' files. The game ships its own in the content folder (InFolder); none named reads
    /// as a missing font.
    std::string regularPath;
    std::string boldPath;
    /// Em size the distance fields are baked at; texts of any size are drawn from them.
    float bakeEm = 32.0f;
    /// Pixels of distance field around each glyph (how far the field reaches from the outline).
    int padding = 4;
    int atlasWidth = 1024;

    /// The shipped regular and bold faces in that folder.
    static FontAtlasSettings InFolder(const std::filesystem::path& folder);
};

/// One baked glyph. Box and advance are in bake pixels relative to the pen on the baseline, y up;
/// the texture coordinates are in the atlas, v counted from its first row.
struct Glyph {
    glm::vec2 boxMin{0.0f};
    glm::vec2 boxMax{0.0f};
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{0.0f};
    float advance = 0.0f;
    int glyphIndex = 0;
    bool hasBox = false;
};

/// A one-channel atlas of signed distance fields of the regular and bold faces, baked once for the
/// characters the game shows (Latin with the Turkish letters, Latin-1 and a few punctuation marks).
/// Characters outside it draw as the replacement mark.
class FontAtlas {
public:
    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    /// Reads both faces and bakes the atlas. False, with one error line naming the file, when a face
    /// cannot be read; the atlas then stays empty and texts are not drawn.
    bool Load(const FontAtlasSettings& settings = {});
    bool IsLoaded() const { return mLoaded; }

    /// The glyph of that character, the replacement glyph for one the atlas lacks, or null when
    /// nothing is loaded.
    const Glyph* Find(engine::FontStyle style, char32_t codepoint) const;
    /// True when the atlas holds the character itself, not a stand-in.
    bool Has(engine::FontStyle style, char32_t codepoint) const;
    /// Extra advance between two glyphs (kerning), in bake pixels.
    float Kerning(engine::FontStyle style, const Glyph& left, const Glyph& right) const;
    /// Distance from the baseline up to the top of the tallest glyphs, and down (negative) to the
    /// lowest, and the gap between lines, in bake pixels.
    float Ascent(engine::FontStyle style) const;
    float Descent(engine::FontStyle style) const;
    float LineGap(engine::FontStyle style) const;
    float BakeEm() const { return mSettings.bakeEm; }

    /// The atlas: one byte a texel, rows from the first.
    const std::vector<std::uint8_t>& Pixels() const { return mPixels; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

    /// The characters the atlas is baked for.
    static const std::u32string& Characters();

private:
    struct Face;
    bool Bake();
    Face& FaceOf(engine::FontStyle style) const;

    FontAtlasSettings mSettings;
    std::array<std::unique_ptr<Face>, 2> mFaces;
    std::vector<std::uint8_t> mPixels;
    int mWidth = 0;
    int mHeight = 0;
    bool mLoaded = false;
};

}  // namespace platform::interface
