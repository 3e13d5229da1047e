#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform::interface {

/// The bytes of a font file, read with every offset checked: a read outside them gives 0.
class FontBytes {
public:
    FontBytes() = default;
    explicit FontBytes(std::span<const unsigned char> bytes) : mBytes(bytes) {}

    std::size_t Size() const { return mBytes.size(); }
    /// True when count bytes from at lie inside.
    bool Has(std::size_t at, std::size_t count) const {
        return at <= mBytes.size() && count <= mBytes.size() - at;
    }
    std::uint8_t U8(std::size_t at) const { return Has(at, 1) ? mBytes[at] : 0; }
    std::uint16_t U16(std::size_t at) const;
    std::int16_t S16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
    std::uint32_t U32(std::size_t at) const;

private:
    std::span<const unsigned char> mBytes;
};

/// Where a checked font keeps what the atlas needs besides the rasterizer.
struct FontTables {
    std::uint32_t gpos = 0;
    std::uint32_t gposLength = 0;
    std::uint32_t kern = 0;
    std::uint32_t kernLength = 0;
    int glyphCount = 0;
};

/// Checks a TrueType font file before the rasterizer (which trusts every offset) reads it: the table
/// directory and every table it uses lie inside the file; the header, the metrics, the glyph index
/// and every glyph's outline (points, flags, coordinates, compound parts without cycles) are
/// whole; the character map it reads is one of the formats it knows, with its search fields and
/// ranges inside the table. Collections and fonts without TrueType outlines are refused. False with
/// the reason in error.
bool CheckFontFile(std::span<const unsigned char> bytes, FontTables& tables, std::string& error);

/// The horizontal kerning of a checked font: pair adjustments of the positioning table (x advance
/// only), else the first horizontal subtable of the kerning table; every read checked, so damage
/// in those tables costs kerning, never memory.
class FontKerning {
public:
    FontKerning() = default;
    FontKerning(std::span<const unsigned char> bytes, const FontTables& tables);

    /// The x advance adjustment between two glyphs, in font units.
    int Advance(int left, int right) const;

private:
    int PositioningAdvance(int left, int right) const;
    int KerningTableAdvance(int left, int right) const;

    FontBytes mGpos;
    FontBytes mKern;
};

}  // namespace platform::interface
