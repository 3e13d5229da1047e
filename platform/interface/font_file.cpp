/*
 * Checks a TrueType file before the rasterizer sees it and looks up pair kerning in it afterwards.
 * CheckFontFile goes from the table directory to the required tables, then through each glyph's
 * outline, the nesting and reach of compound glyphs and the character map; later steps rely on
 * bounds the earlier ones prove. The first failure ends it with a reason in error, and only a full
 * pass fills FontTables. FontKerning takes its two optional tables from there; the check does not
 * walk their contents, so the lookups rely on U16 and U32 answering 0 past the end.
 */
#include "platform/interface/font_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

namespace platform::interface {
namespace {

// Packs four letters as they lie in the file, so the result compares directly with U32 of a tag:
// "cmap" gives 0x636D6170. The casts keep letters above 0x7F from sign-extending.
constexpr std::uint32_t Tag(const char (&text)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

struct Table {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// A compound glyph may stack parts on parts; more than this is damage (or a cycle).
constexpr int kMaxCompoundDepth = 8;

// The rasterizer keeps every point, a compound's moved parts included, in 16 bits, and converts a
// moved point from float without a check: a part moved past this is undefined behaviour there.
constexpr double kMaxCoordinate = 32767.0;

// One part of a compound glyph: which glyph, and the transform the rasterizer applies to it.
struct GlyphPart {
    std::uint16_t glyph = 0;
    // The point (x, y) goes to m[0]x + m[2]y + m[4] and m[1]x + m[3]y + m[5], before the length
    // scaling that extentOf applies; the default moves nothing.
    double matrix[6] = {1, 0, 0, 1, 0, 0};
};

// A checked glyph: its parts when compound, else the largest coordinate its points reach.
struct CheckedGlyph {
    std::vector<GlyphPart> parts;
    double extent = 0;
};

// The coordinates of a simple glyph's points (one flag a point), accumulated and kept in 16 bits as
// the rasterizer does; the largest magnitude any of them reaches.
double SimpleGlyphExtent(const FontBytes& font, const std::vector<unsigned>& flags,
                         std::size_t coordinatesAt) {
    double extent = 0;
    std::size_t p = coordinatesAt;
    // The file stores every x before the first y, hence two passes over the flags: bits 2 and 16
    // rule the first, 4 and 32 the second. The caller must have checked that the bytes both passes
    // consume lie inside the glyph.
    for (const unsigned shortBit : {2u, 4u}) {
        const unsigned sameBit = shortBit << 3;
        std::int32_t value = 0;
        for (unsigned f : flags) {
            // A short step is one byte of magnitude with its sign in sameBit: 5 with flag 18 adds
            // 5, with flag 2 takes 5 away. Without shortBit, sameBit means the coordinate repeats
            // and no byte is stored.
            if (f & shortBit) {
                const int delta = font.U8(p++);
                value += (f & sameBit) ? delta : -delta;
            } else if ((f & sameBit) == 0) {
                value += static_cast<std::int16_t>(font.U16(p));
                p += 2;
            }
            // The sum is cut to 16 bits before it is measured: two steps of 20000 make 40000,
            // which is kept as -25536.
            extent = std::max(extent, std::abs(static_cast<double>(static_cast<std::int16_t>(value))));
        }
    }
    return extent;
}

// The outline of glyph i, its parts when compound; false when it does not lie whole in its bytes.
// pointFlags is scratch space, kept by the caller across glyphs.
bool CheckGlyph(const FontBytes& font, std::size_t at, std::size_t length, int glyphCount,
                CheckedGlyph& checked, std::vector<unsigned>& pointFlags, std::string& error) {
    if (length < 10) {
        error = "a glyph shorter than its header";
        return false;
    }
    const std::size_t end = at + length;
    const int contours = font.S16(at);
    if (font.S16(at + 2) > font.S16(at + 6) || font.S16(at + 4) > font.S16(at + 8)) {
        error = "a glyph box whose minimum lies past its maximum";
        return false;
    }
    std::size_t p = at + 10;
    if (contours >= 0) {
        if (p + 2 * static_cast<std::size_t>(contours) + 2 > end) {
            error = "a glyph's contour ends outside it";
            return false;
        }
        int points = 0;
        int last = -1;
        int beforeLast = -1;
        for (int c = 0; c < contours; ++c) {
            const int endPoint = font.U16(p + 2 * static_cast<std::size_t>(c));
            // Each end is the index of a contour's last point, so strictly rising ends give each
            // contour at least one point: ends 3 and 7 mean points 0 to 3 and 4 to 7, eight in
            // all.
            if (endPoint <= last) {
                error = "a glyph's contour ends do not rise";
                return false;
            }
            beforeLast = last;
            last = endPoint;
        }

        points = last + 1;
        p += 2 * static_cast<std::size_t>(contours);
        // This may carry p past the end; the flag loop or, for a glyph without points, the
        // coordinate test catches that before anything is read from there.
        p += 2 + font.U16(p);  // the instructions
        pointFlags.clear();
        std::size_t coordinates = 0;
        unsigned lastFlags = 1;
        for (int i = 0; i < points;) {
            if (p >= end) {
                error = "a glyph's point flags run past it";
                return false;
            }
            const unsigned flags = font.U8(p);
            ++p;
            int repeat = 1;
            if (flags & 8) {
                if (p >= end) {
                    error = "a glyph's point flags run past it";
                    return false;
                }
                // The next byte counts further copies, so 3 stands for four points. The cap keeps
                // pointFlags at exactly one entry a point when the count overshoots.
                repeat = std::min(repeat + font.U8(p), points - i);
                ++p;
            }
            if (i + repeat >= points) {
                lastFlags = flags;
            }
            // Bytes each coordinate takes: one when short, none when repeated, otherwise two. Flag
            // 18 costs 1 for x and 2 for y, so a run of four adds 12.
            const std::size_t x = (flags & 2) ? 1 : (flags & 16) ? 0 : 2;
            const std::size_t y = (flags & 4) ? 1 : (flags & 32) ? 0 : 2;
            coordinates += (x + y) * static_cast<std::size_t>(repeat);
            pointFlags.insert(pointFlags.end(), static_cast<std::size_t>(repeat), flags);
            i += repeat;
        }
        if (p + coordinates > end) {
            error = "a glyph's coordinates run past it";
            return false;
        }
        if (contours > 0 && last - beforeLast == 1 && (lastFlags & 1) == 0) {
            // A last contour of one point off the curve makes the rasterizer read a point past it.
            error = "a glyph's last contour is a single point off the curve";
            return false;
        }
        checked.extent = SimpleGlyphExtent(font, pointFlags, p);
        return true;
    }
    // A negative contour count marks a compound glyph. Each round moves p on by at least 6 bytes,
    // so the loop ends within the glyph even if the continue bit 0x20 never clears.
    for (;;) {
        if (p + 4 > end) {
            error = "a compound glyph's part runs past it";
            return false;
        }
        const unsigned flags = font.U16(p);
        const int part = font.U16(p + 2);
        if ((flags & 2) == 0) {
            // Parts placed by matching points are not read by the rasterizer (it stops the program).
            error = "a compound glyph places a part by matching points";
            return false;
        }
        if (part >= glyphCount) {
            error = "a compound glyph names a glyph that does not exist";
            return false;
        }
        const std::size_t argumentsAt = p + 4;
        // Bit 1 makes the two offsets words instead of bytes. The scale after them is one, two or
        // four words, tested in the order the rasterizer uses, so both read the next part from the
        // same place.
        p += 4 + ((flags & 1) ? 4 : 2);
        const std::size_t scaleAt = p;
        p += (flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
        if (p > end) {
            error = "a compound glyph's part runs past it";
            return false;
        }
        GlyphPart placed;
        placed.glyph = static_cast<std::uint16_t>(part);
        double* m = placed.matrix;
        if (flags & 1) {
            m[4] = font.S16(argumentsAt);
            m[5] = font.S16(argumentsAt + 2);
        } else {
            m[4] = static_cast<std::int8_t>(font.U8(argumentsAt));
            m[5] = static_cast<std::int8_t>(font.U8(argumentsAt + 1));
        }
        // Scales are fixed point with 14 fraction bits: 0x4000 is 1.0 and 0x6000 is 1.5. Called
        // only under the flags whose bytes were counted into p above.
        const auto scale = [&](std::size_t i) { return font.S16(scaleAt + 2 * i) / 16384.0; };
        if (flags & 8) {
            m[0] = m[3] = scale(0);
        } else if (flags & 0x40) {
            m[0] = scale(0);
            m[3] = scale(1);
        } else if (flags & 0x80) {
            m[0] = scale(0);
            m[1] = scale(1);
            m[2] = scale(2);
            m[3] = scale(3);
        }
        checked.parts.push_back(placed);
        if ((flags & 0x20) == 0) {
            return true;
        }
    }
}

// Checks the layout of the one map the rasterizer will use, so its lookups stay inside the table.
// The glyph numbers it yields are not compared with the glyph count; FontAtlas::Bake does that for
// each character.
bool CheckCharacterMap(const FontBytes& font, const Table& cmap, std::string& error) {
    if (cmap.length < 4) {
        error = "a character map shorter than its header";
        return false;
    }
    const std::size_t records = font.U16(cmap.offset + 2);
    if (4 + 8 * records > cmap.length) {
        error = "character map records outside the table";
        return false;
    }
    // The map the rasterizer takes: the last Unicode one.
    std::size_t chosen = 0;
    bool found = false;
    for (std::size_t i = 0; i < records; ++i) {
        const std::size_t record = cmap.offset + 4 + 8 * i;
        const int platform = font.U16(record);
        const int encoding = font.U16(record + 2);
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) {
            // No break here: a later match must replace an earlier one, so the map checked is the
            // same one the rasterizer picks.
            chosen = font.U32(record + 4);
            found = true;
        }
    }
    if (!found) {
        error = "no Unicode character map";
        return false;
    }
    if (chosen + 4 > cmap.length) {
        error = "a character map outside its table";
        return false;
    }
    const std::size_t at = cmap.offset + chosen;
    const std::size_t room = cmap.length - chosen;
    const int format = font.U16(at);
    switch (format) {
        case 0:
            if (room < 6 + 256 || font.U16(at + 2) > room) {
                error = "a character map of format 0 cut short";
                return false;
            }
            return true;
        case 6: {
            const std::size_t length = font.U16(at + 2);
            if (length > room || 10 + 2 * static_cast<std::size_t>(font.U16(at + 8)) > length) {
                error = "a character map of format 6 cut short";
                return false;
            }
            return true;
        }
        case 12:
        case 13: {
            if (room < 16) {
                error = "a character map of format " + std::to_string(format) + " cut short";
                return false;
            }
            // These formats keep a 32-bit length at 4, unlike the 16-bit one at 2 in the others.
            // Groups take 12 bytes after a 16 byte header, so two groups need 40.
            const std::size_t length = font.U32(at + 4);
            if (length > room || 16 + 12 * static_cast<std::size_t>(font.U32(at + 12)) > length) {
                error = "a character map of format " + std::to_string(format) + " cut short";
                return false;
            }
            return true;
        }
        case 4: {
            const std::size_t length = font.U16(at + 2);
            const std::size_t segments = font.U16(at + 6) / 2;
            // 14 bytes of header, four arrays of one word a segment and a padding word: three
            // segments need 40 bytes. Zero segments are refused, since the power of two below
            // starts at one.
            if (length > room || segments == 0 || 16 + 8 * segments > length) {
                error = "a character map of format 4 cut short";
                return false;
            }
            // The search fields drive a binary search over the segments: they must be the ones the
            // segment count gives, or the search walks off the table.
            std::size_t power = 1;
            int log = 0;
            // For 39 segments power ends at 32 and log at 5, so the fields must read 64, 5 and 78
            // - 64 = 14.
            while (power * 2 <= segments) {
                power *= 2;
                ++log;
            }
            if (font.U16(at + 8) != 2 * power || font.U16(at + 10) != log ||
                font.U16(at + 12) != 2 * segments - 2 * power) {
                error = "a character map of format 4 with search fields that do not match its segments";
                return false;
            }
            const std::size_t ends = at + 14;
            const std::size_t starts = ends + 2 * segments + 2;
            const std::size_t ranges = starts + 4 * segments;
            for (std::size_t s = 0; s < segments; ++s) {
                const std::size_t first = font.U16(starts + 2 * s);
                const std::size_t last = font.U16(ends + 2 * s);
                if (first > last) {
                    error = "a character map segment that ends before it starts";
                    return false;
                }
                const std::size_t rangeOffset = font.U16(ranges + 2 * s);
                // A range offset counts from its own place in the file, and 0 means the glyph
                // comes from the delta alone. For codes 65 to 90 the last glyph word ends 2 * 25 +
                // 2 = 52 bytes past where the segment's glyphs start.
                if (rangeOffset != 0 && ranges + 2 * s + rangeOffset + 2 * (last - first) + 2 > at + length) {
                    error = "a character map segment whose glyphs lie outside the table";
                    return false;
                }
            }
            return true;
        }
        default:
            error = "a character map of format " + std::to_string(format) + ", which is not read";
            return false;
    }
}

}  // namespace

// Big-endian, as the format stores it. Past the end it gives 0 instead of failing, so code that
// must tell a missing field from a zero one checks lengths first.
std::uint16_t FontBytes::U16(std::size_t at) const {
    if (!Has(at, 2)) {
        return 0;
    }
    return static_cast<std::uint16_t>(mBytes[at] << 8 | mBytes[at + 1]);
}

std::uint32_t FontBytes::U32(std::size_t at) const {
    if (!Has(at, 4)) {
        return 0;
    }
    return static_cast<std::uint32_t>(mBytes[at]) << 24 | static_cast<std::uint32_t>(mBytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(mBytes[at + 2]) << 8 | static_cast<std::uint32_t>(mBytes[at + 3]);
}

// tables is emptied at once and filled only at the end, so after a failure it names no tables. The
// offsets it receives count from the start of bytes and are valid for that data alone.
bool CheckFontFile(std::span<const unsigned char> bytes, FontTables& tables, std::string& error) {
    const FontBytes font(bytes);
    tables = {};
    if (!font.Has(0, 12)) {
        error = "shorter than a font's header";
        return false;
    }
    const std::uint32_t version = font.U32(0);
    // Files starting with OTTO (PostScript outlines) or ttcf (collections) are refused here; the
    // outline checks below know only the glyf form.
    if (version != 0x00010000 && version != Tag("true")) {
        error = "not a TrueType font";
        return false;
    }
    const std::size_t count = font.U16(4);
    if (!font.Has(12, 16 * count)) {
        error = "its table directory runs past the file";
        return false;
    }
    std::map<std::uint32_t, Table> found;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = 12 + 16 * i;
        const Table table{font.U32(record + 8), font.U32(record + 12)};
        if (!font.Has(table.offset, table.length)) {
            error = "a table lies outside the file";
            return false;
        }
        // emplace keeps the first of two tables with one tag, which is also the one the
        // rasterizer's search finds.
        found.emplace(font.U32(record), table);
    }
    std::array<Table, 7> t;
    const std::array<std::uint32_t, 7> tags = {Tag("cmap"), Tag("head"), Tag("hhea"), Tag("hmtx"),
                                               Tag("loca"), Tag("glyf"), Tag("maxp")};
    for (size_t i = 0; i < t.size(); ++i) {
        auto it = found.find(tags[i]);
        if (it == found.end()) {
            const char name[] = {static_cast<char>(tags[i] >> 24), static_cast<char>(tags[i] >> 16),
                                 static_cast<char>(tags[i] >> 8), static_cast<char>(tags[i]), '\0'};
            error = std::string("no '") + name + "' table";
            return false;
        }
        t[i] = it->second;
    }
    // Named references, not a structured binding: the lambdas below capture them.
    const Table& cmap = t[0];
    const Table& head = t[1];
    const Table& hhea = t[2];
    const Table& hmtx = t[3];
    const Table& loca = t[4];
    const Table& glyf = t[5];
    const Table& maxp = t[6];
    if (head.length < 54 || maxp.length < 6 || hhea.length < 36) {
        error = "a header table cut short";
        return false;
    }
    const int unitsPerEm = font.U16(head.offset + 18);
    const int locaFormat = font.S16(head.offset + 50);
    if (unitsPerEm < 16 || unitsPerEm > 16384 || (locaFormat != 0 && locaFormat != 1)) {
        error = "a header with " + std::to_string(unitsPerEm) + " units a line or glyph index format " +
                std::to_string(locaFormat);
        return false;
    }
    const int glyphs = font.U16(maxp.offset + 4);
    const int metrics = font.U16(hhea.offset + 34);
    // metrics must not exceed glyphs, or the subtraction in the next test would turn into a huge
    // unsigned size.
    if (glyphs < 1 || metrics < 1 || metrics > glyphs) {
        error = "glyph and metric counts that do not fit";
        return false;
    }
    // Glyphs beyond the metric count store only a 2 byte bearing: 100 glyphs with 98 metrics need
    // 392 + 4 = 396 bytes.
    if (4 * static_cast<std::size_t>(metrics) + 2 * static_cast<std::size_t>(glyphs - metrics) >
        hmtx.length) {
        error = "metrics cut short";
        return false;
    }
    const std::size_t entry = locaFormat == 0 ? 2 : 4;
    if ((static_cast<std::size_t>(glyphs) + 1) * entry > loca.length) {
        error = "a glyph index cut short";
        return false;
    }
    auto glyphOffset = [&](int i) -> std::size_t {
        const std::size_t at = loca.offset + static_cast<std::size_t>(i) * entry;
        // The short format stores half the offset: an entry of 150 means byte 300.
        return locaFormat == 0 ? 2 * static_cast<std::size_t>(font.U16(at)) : font.U32(at);
    };
    std::vector<CheckedGlyph> checked(static_cast<size_t>(glyphs));
    std::vector<unsigned> pointFlags;
    // Covers glyphs the atlas never bakes too, since a compound or the character map may name any
    // of them.
    for (int g = 0; g < glyphs; ++g) {
        const std::size_t from = glyphOffset(g);
        const std::size_t to = glyphOffset(g + 1);
        if (from > to || to > glyf.length) {
            error = "glyph " + std::to_string(g) + " lies outside the outlines";
            return false;
        }
        if (from == to) {
            continue;
        }
        std::string why;
        if (!CheckGlyph(font, glyf.offset + from, to - from, glyphs, checked[static_cast<size_t>(g)],
                        pointFlags, why)) {
            error = "glyph " + std::to_string(g) + ": " + why;
            return false;
        }
    }
    // How deep each glyph's parts nest; a cycle nests without end and is cut at the limit.
    std::vector<int> height(static_cast<size_t>(glyphs), -1);
    // Answers 0 for a simple glyph and one more than its deepest part for a compound, or -1 once
    // level passes the limit, which is what stops a cycle. Finished heights are kept, so shared
    // parts are walked once; a -1 is not, but the first one ends the whole check.
    std::function<int(int, int)> heightOf = [&](int glyph, int level) {
        if (level > kMaxCompoundDepth) {
            return -1;
        }
        int& known = height[static_cast<size_t>(glyph)];
        if (known >= 0) {
            return known;
        }
        int h = 0;
        for (const GlyphPart& part : checked[static_cast<size_t>(glyph)].parts) {
            const int below = heightOf(part.glyph, level + 1);
            if (below < 0) {
                return -1;
            }
            h = std::max(h, below + 1);
        }
        known = h;
        return h;
    };
    for (int g = 0; g < glyphs; ++g) {
        const int h = heightOf(g, 0);
        // The second test is needed because a kept height ignores the current level: a compound
        // using a glyph already known at height 8 gets 9 without ever passing the limit in the
        // recursion.
        if (h < 0 || h > kMaxCompoundDepth) {
            error = "glyph " + std::to_string(g) + " is made of parts nested past " +
                    std::to_string(kMaxCompoundDepth) + " levels, or of itself";
            return false;
        }
    }
    // How far each compound's moved parts reach, bottom-up (the nesting is known to end); a bound
    // by the transform's row sums, which holds for every point of the part.
    std::vector<bool> measured(static_cast<size_t>(glyphs), false);
    std::function<double(int)> extentOf = [&](int glyph) {
        CheckedGlyph& g = checked[static_cast<size_t>(glyph)];
        if (measured[static_cast<size_t>(glyph)] || g.parts.empty()) {
            return g.extent;
        }
        for (const GlyphPart& part : g.parts) {
            const double below = extentOf(part.glyph);
            const double* m = part.matrix;
            const double xScale = std::sqrt(m[0] * m[0] + m[1] * m[1]);
            const double yScale = std::sqrt(m[2] * m[2] + m[3] * m[3]);
            // The offset is scaled too, as the rasterizer does. A part reaching 1000 at half size,
            // moved by 200 in x, gives 0.5 * (500 + 200) = 350 in x and 250 in y, so 350 counts.
            g.extent =
                std::max({g.extent, xScale * ((std::abs(m[0]) + std::abs(m[2])) * below + std::abs(m[4])),
                          yScale * ((std::abs(m[1]) + std::abs(m[3])) * below + std::abs(m[5]))});
        }
        measured[static_cast<size_t>(glyph)] = true;
        return g.extent;
    };
    for (int g = 0; g < glyphs; ++g) {
        if (extentOf(g) > kMaxCoordinate) {
            error = "glyph " + std::to_string(g) + " moves a part past the outlines' range";
            return false;
        }
    }
    if (!CheckCharacterMap(font, cmap, error)) {
        return false;
    }
    // Both tables are optional; without either the font loads and its kerning is 0.
    if (auto gpos = found.find(Tag("GPOS")); gpos != found.end()) {
        tables.gpos = gpos->second.offset;
        tables.gposLength = gpos->second.length;
    }
    if (auto kern = found.find(Tag("kern")); kern != found.end()) {
        tables.kern = kern->second.offset;
        tables.kernLength = kern->second.length;
    }
    tables.glyphCount = glyphs;
    return true;
}

// Needs the bytes the tables were checked against, since subspan requires offset and length to
// fit. Offsets then count from the table's own start, as the tables themselves do; an absent table
// leaves its view empty, which Advance and KerningTableAdvance test.
FontKerning::FontKerning(std::span<const unsigned char> bytes, const FontTables& tables) {
    if (tables.gposLength > 0) {
        mGpos = FontBytes(bytes.subspan(tables.gpos, tables.gposLength));
    }
    if (tables.kernLength > 0) {
        mKern = FontBytes(bytes.subspan(tables.kern, tables.kernLength));
    }
}

// In font units, for the caller to scale. A pair missing from the positioning table gives 0; the
// older table is not asked then.
int FontKerning::Advance(int left, int right) const {
    // A font with a positioning table keeps its kerning there; the old table is for old readers.
    return mGpos.Size() > 0 ? PositioningAdvance(left, right) : KerningTableAdvance(left, right);
}

int FontKerning::KerningTableAdvance(int left, int right) const {
    const FontBytes& k = mKern;
    // The first subtable only, horizontal kerning of format 0: pairs sorted by their two glyphs.
    if (k.Size() == 0 || k.U16(2) < 1 || k.U16(8) != 1) {
        return 0;
    }
    // Joined the way the file stores a pair, so one comparison orders by left glyph and then
    // right: 36 and 57 give 0x00240039.
    const std::uint32_t wanted = static_cast<std::uint32_t>(left) << 16 | static_cast<std::uint32_t>(right);
    int low = 0;
    int high = static_cast<int>(k.U16(10)) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const std::size_t at = 18 + 6 * static_cast<std::size_t>(middle);
        const std::uint32_t pair = k.U32(at);
        if (wanted < pair) {
            high = middle - 1;
        } else if (wanted > pair) {
            low = middle + 1;
        } else {
            return k.S16(at + 4);
        }
    }
    return 0;
}

namespace {

// The index of a glyph in a coverage table, or -1.
int CoverageIndex(const FontBytes& f, std::size_t at, int glyph) {
    const int format = f.U16(at);
    int low = 0;
    int high = static_cast<int>(f.U16(at + 2)) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (format == 1) {
            const int id = f.U16(at + 4 + 2 * static_cast<std::size_t>(middle));
            if (glyph < id) {
                high = middle - 1;
            } else if (glyph > id) {
                low = middle + 1;
            } else {
                return middle;
            }
        } else if (format == 2) {
            const std::size_t range = at + 4 + 6 * static_cast<std::size_t>(middle);
            const int first = f.U16(range);
            const int last = f.U16(range + 2);
            if (glyph < first) {
                high = middle - 1;
            } else if (glyph > last) {
                low = middle + 1;
            } else {
                // Ranges carry the index of their first glyph: glyph 43 in a range from 40 that
                // starts at 12 has index 15.
                return f.U16(range + 4) + glyph - first;
            }
        } else {
            return -1;
        }
    }
    return -1;
}

// The class of a glyph in a class definition table (0 when it has none), or -1 for a format that
// is not read.
int GlyphClass(const FontBytes& f, std::size_t at, int glyph) {
    // Class 0 is a real class with its own row or column of values, so a glyph left out of the
    // table still takes part; -1 makes the caller give up.
    const int format = f.U16(at);
    if (format == 1) {
        const int first = f.U16(at + 2);
        const int count = f.U16(at + 4);
        return glyph >= first && glyph < first + count
                   ? f.U16(at + 6 + 2 * static_cast<std::size_t>(glyph - first))
                   : 0;
    }
    if (format != 2) {
        return -1;
    }
    int low = 0;
    int high = static_cast<int>(f.U16(at + 2)) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const std::size_t range = at + 4 + 6 * static_cast<std::size_t>(middle);
        if (glyph < f.U16(range)) {
            high = middle - 1;
        } else if (glyph > f.U16(range + 2)) {
            low = middle + 1;
        } else {
            return f.U16(range + 4);
        }
    }
    return 0;
}

}  // namespace

// Each offset counts from the structure that holds it: lookups from the lookup list, subtables
// from their lookup, coverage, classes and pair sets from their subtable. The first subtable that
// covers left and settles the pair ends the walk.
int FontKerning::PositioningAdvance(int left, int right) const {
    const FontBytes& f = mGpos;
    if (f.U16(0) != 1 || f.U16(2) != 0) {
        return 0;
    }
    const std::size_t lookups = f.U16(8);
    const int lookupCount = f.U16(lookups);
    for (int i = 0; i < lookupCount; ++i) {
        const std::size_t lookup = lookups + f.U16(lookups + 2 + 2 * static_cast<std::size_t>(i));
        if (f.U16(lookup) != 2) {
            continue;  // only pair adjustments
        }
        const int subtables = f.U16(lookup + 4);
        for (int s = 0; s < subtables; ++s) {
            const std::size_t table = lookup + f.U16(lookup + 6 + 2 * static_cast<std::size_t>(s));
            const int coverage = CoverageIndex(f, table + f.U16(table + 2), left);
            if (coverage < 0) {
                continue;
            }
            // Only an x advance on the first glyph of a pair is read.
            if (f.U16(table + 4) != 4 || f.U16(table + 6) != 0) {
                return 0;
            }
            const int format = f.U16(table);
            if (format == 1) {
                if (coverage >= f.U16(table + 8)) {
                    return 0;
                }
                // The one-word value format demanded above makes each pair 4 bytes, the second
                // glyph and its advance. When right is not in the set, the walk goes on with the
                // next subtable.
                const std::size_t set = table + f.U16(table + 10 + 2 * static_cast<std::size_t>(coverage));
                int low = 0;
                int high = static_cast<int>(f.U16(set)) - 1;
                while (low <= high) {
                    const int middle = (low + high) / 2;
                    const std::size_t pair = set + 2 + 4 * static_cast<std::size_t>(middle);
                    const int second = f.U16(pair);
                    if (right < second) {
                        high = middle - 1;
                    } else if (right > second) {
                        low = middle + 1;
                    } else {
                        return f.S16(pair + 2);
                    }
                }
            } else if (format == 2) {
                const int leftClass = GlyphClass(f, table + f.U16(table + 8), left);
                const int rightClass = GlyphClass(f, table + f.U16(table + 10), right);
                const int leftClasses = f.U16(table + 12);
                const int rightClasses = f.U16(table + 14);
                if (leftClass < 0 || leftClass >= leftClasses || rightClass < 0 ||
                    rightClass >= rightClasses) {
                    return 0;
                }
                // Rows are left classes, columns right classes: class 2 with class 3 of 5 is entry
                // 13, at byte 16 + 26 = 42. The subtable answers even when that value is 0, so
                // later ones are not asked.
                return f.S16(
                    table + 16 +
                    2 * (static_cast<std::size_t>(leftClass) * static_cast<std::size_t>(rightClasses) +
                         static_cast<std::size_t>(rightClass)));
            } else {
                return 0;
            }
        }
    }
    return 0;
}

}  // namespace platform::interface
