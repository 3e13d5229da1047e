// A font file is outside data and the rasterizer trusts every offset in it: a damaged face must take
// the "texts are not drawn" path, never read past the file, and a whole one must lose nothing (its
// kerning, read through checked offsets, is the rasterizer's own).

#include "platform/interface/font_file.h"

#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "engine/log/log.h"
#include "platform/interface/font_atlas.h"
#include "tests/platform/interface/shared_atlas.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_prefs.h"

using namespace platform::interface;

namespace {

std::vector<unsigned char> FontBytesOf(const std::string& path) {
    const std::string bytes = testing_support::FileBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Offset and length of a table, from the font's directory.
std::pair<size_t, size_t> TableOf(const std::vector<unsigned char>& font, const char* tag) {
    const FontBytes bytes(font);
    for (size_t i = 0; i < bytes.U16(4); ++i) {
        const size_t record = 12 + 16 * i;
        if (std::memcmp(font.data() + record, tag, 4) == 0)
            return {bytes.U32(record + 8), bytes.U32(record + 12)};
    }
    ADD_FAILURE() << "no table " << tag;
    return {0, 0};
}

// Where the first compound glyph that `wanted` accepts starts in the font, or 0.
size_t FirstCompoundGlyph(const std::vector<unsigned char>& font, const std::function<bool(size_t)>& wanted) {
    const FontBytes bytes(font);
    const size_t headAt = TableOf(font, "head").first;
    // Plain names, not structured bindings: the lambda below captures them.
    const size_t locaAt = TableOf(font, "loca").first;
    const size_t locaLength = TableOf(font, "loca").second;
    const size_t glyfAt = TableOf(font, "glyf").first;
    const bool longOffsets = bytes.U16(headAt + 50) != 0;
    const auto offset = [&](size_t i) {
        return glyfAt + (longOffsets ? bytes.U32(locaAt + 4 * i) : 2u * bytes.U16(locaAt + 2 * i));
    };
    for (size_t i = 0; i + 1 < locaLength / (longOffsets ? 4 : 2); ++i) {
        const size_t at = offset(i);
        if (offset(i + 1) > at && static_cast<int16_t>(bytes.U16(at)) < 0 && wanted(at))
            return at;
    }
    return 0;
}

// The first compound glyph whose first part is moved by 16-bit offsets, moved far right: its
// points would leave the rasterizer's 16 bits.
void MoveACompoundPartPastTheRange(std::vector<unsigned char>& font) {
    const FontBytes bytes(font);
    const size_t at =
        FirstCompoundGlyph(font, [&](size_t glyph) { return (bytes.U16(glyph + 10) & 1) != 0; });
    ASSERT_NE(at, 0u) << "the shipped face has no compound glyph moved by 16-bit offsets";
    font[at + 14] = 0x7F;
}

TEST(FontFile, TheShippedFacesPassAndTheirCheckedKerningIsTheRasterizersOwn) {
    const FontAtlasSettings shipped = testing_support::ShippedFont();
    for (const std::string& path : {shipped.regularPath, shipped.boldPath}) {
        SCOPED_TRACE(path);
        const std::vector<unsigned char> font = FontBytesOf(path);
        FontTables tables;
        std::string error;
        ASSERT_TRUE(CheckFontFile(font, tables, error)) << error;
        stbtt_fontinfo info{};
        ASSERT_TRUE(stbtt_InitFont(&info, font.data(), 0));
        EXPECT_EQ(tables.glyphCount, info.numGlyphs);
        const FontKerning kerning(font, tables);
        int kerned = 0;
        for (int a = 0x20; a < 0x17F; ++a) {
            for (int b = 0x20; b < 0x17F; ++b) {
                const int left = stbtt_FindGlyphIndex(&info, a);
                const int right = stbtt_FindGlyphIndex(&info, b);
                const int expected = stbtt_GetGlyphKernAdvance(&info, left, right);
                ASSERT_EQ(kerning.Advance(left, right), expected) << std::hex << a << " " << b;
                kerned += expected != 0;
            }
        }
        EXPECT_GT(kerned, 100) << "the faces kern (A V, T o...)";
    }
}

TEST(FontAtlas, ADamagedFontIsOneErrorAndNoTextNeverACrash) {
    const std::vector<unsigned char> good = FontBytesOf(testing_support::ShippedFont().regularPath);
    ASSERT_GT(good.size(), 100000u);
    // Plain names, not structured bindings: the lambdas below capture them.
    const size_t cmapAt = TableOf(good, "cmap").first;
    const size_t locaAt = TableOf(good, "loca").first;
    const size_t locaLength = TableOf(good, "loca").second;
    const size_t glyfAt = TableOf(good, "glyf").first;
    const size_t glyfLength = TableOf(good, "glyf").second;
    const size_t headAt = TableOf(good, "head").first;
    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
    };
    const Case cases[] = {
        {"random bytes",
         [](auto& font) {
             font.resize(5000);
             for (size_t i = 0; i < font.size(); ++i)
                 font[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
         }},
        {"cut inside the table directory", [](auto& font) { font.resize(100); }},
        {"cut to its first 64 KB", [](auto& font) { font.resize(64 * 1024); }},
        {"a table's offset past the end",
         [](auto& font) {
             font[12 + 8] = 0x7F;  // the first directory record's offset
         }},
        {"a garbled glyph index",
         [&](auto& font) {
             for (size_t i = locaAt + 40; i < locaAt + locaLength / 2; i += 2)
                 font[i] = static_cast<unsigned char>(0xF0 + i % 16);
         }},
        {"garbled outlines",
         [&](auto& font) {
             for (size_t i = glyfAt + 2000; i < glyfAt + glyfLength / 2; ++i)
                 font[i] = 0x41;
         }},
        {"a character map whose search runs past its table",
         [&](auto& font) {
             const FontBytes bytes(font);
             // Every Unicode map of the font, whichever the rasterizer takes.
             for (size_t r = 0; r < bytes.U16(cmapAt + 2); ++r) {
                 const size_t map = cmapAt + bytes.U32(cmapAt + 4 + 8 * r + 4);
                 if (bytes.U16(map) == 4)
                     font[map + 9] ^= 0x40;  // searchRange
                 if (bytes.U16(map) == 12)
                     font[map + 12] = 0x7F;  // the group count
             }
         }},
        {"a header of no units a line", [&](auto& font) { font[headAt + 18] = font[headAt + 19] = 0; }},
        {"a compound glyph's part placed by matching points",
         [](auto& font) {
             // The first compound glyph: its first part loses the flag that says it is placed by x, y.
             const size_t at = FirstCompoundGlyph(font, [](size_t) { return true; });
             ASSERT_NE(at, 0u) << "the shipped face has no compound glyph";
             font[at + 11] &= static_cast<unsigned char>(~2u);
         }},
        {"a compound glyph's part moved past the outlines' range", MoveACompoundPartPastTheRange},
    };
    engine::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> font = good;
        c.damage(font);
        const std::filesystem::path path = folder.Path() / "damaged.ttf";
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
        engine::LogCapture log;
        FontAtlas atlas;
        FontAtlasSettings settings;
        settings.regularPath = path.string();
        EXPECT_FALSE(atlas.Load(settings));
        EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "texts are not drawn"));
        EXPECT_EQ(atlas.Find(engine::FontStyle::Normal, U'A'), nullptr);
    }
}

// The rasterizer converts a moved part's points to 16 bits without a check (undefined behaviour
// past them), so the check measures how far every compound's parts reach, through nested parts.
TEST(FontFile, ACompoundPartMovedPastTheRasterizersRangeIsRefused) {
    std::vector<unsigned char> font = FontBytesOf(testing_support::ShippedFont().regularPath);
    MoveACompoundPartPastTheRange(font);
    FontTables tables;
    std::string error;
    EXPECT_FALSE(CheckFontFile(font, tables, error));
    EXPECT_NE(error.find("moves a part past the outlines' range"), std::string::npos) << error;
}

}  // namespace
