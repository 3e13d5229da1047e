#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/build_list.h"
#include "content/vehicle_catalog.h"
#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "engine/ui/text.h"
#include "platform/interface/font_atlas.h"
#include "platform/interface/text_layout.h"
#include "platform/interface/utf8.h"
#include "tests/platform/interface/shared_atlas.h"

using namespace platform::interface;
using engine::FontStyle;
using engine::TextAnchor;

namespace {

// What the game writes into texts while it runs (the scenes hold the rest).
const char* const kRuntimeTexts[] = {
    "START",
    "BOUGHT",
    "Time: 12:34.56",
    "Off Road Coins: 0123456789",
    "Ads Coin: ",
    "OFF ROAD:",
    "TOTAL:",
    "WRITE_EXTERNAL_STORAGE is permitted NOW!!",
    "WRITE_EXTERNAL_STORAGE is NOT permitted...",
    "WRITE_EXTERNAL_STORAGE is NOT permitted and checked never ask again option",
    // The Turkish letters of the game's texts.
    "ç ğ ı İ ö ş ü Ç Ğ Ö Ş Ü",
};

engine::ScreenRect Bounds(const std::vector<PlacedGlyph>& glyphs) {
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const PlacedGlyph& g : glyphs) {
        lo = glm::min(lo, g.box.Min());
        hi = glm::max(hi, g.box.Max());
    }
    return {lo, hi - lo};
}

}  // namespace

TEST(FontAtlas, EveryCharacterOfTheGamesTextsHasAGlyphInBothFaces) {
    const FontAtlas& atlas = testing_support::SharedAtlas();
    ASSERT_TRUE(atlas.IsLoaded()) << "the faces are part of the content folder";
    std::vector<std::string> texts(std::begin(kRuntimeTexts), std::end(kRuntimeTexts));
    for (const auto& vehicle : content::kVehicleCatalog)
        texts.emplace_back(vehicle.name);
    int index = 0;
    for (const engine::SceneDefinition& definition : content::BuildList()) {
        engine::Scene scene(definition.name, index++);
        definition.build(scene);
        for (const engine::Text* text : scene.FindComponents<engine::Text>(true))
            texts.push_back(text->GetText());
    }
    std::set<char32_t> missing;
    for (const std::string& text : texts) {
        for (char32_t c : DecodeUtf8(text)) {
            if (c == U'\n')
                continue;
            for (FontStyle style : {FontStyle::Normal, FontStyle::Bold}) {
                if (!atlas.Has(style, c))
                    missing.insert(c);
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << "first missing code point: U+" << std::hex
                                 << static_cast<unsigned>(missing.empty() ? 0 : *missing.begin());
    // A character outside the atlas still draws, as the replacement mark.
    EXPECT_NE(atlas.Find(FontStyle::Normal, U'\u4E2D'), nullptr);
}

TEST(FontAtlas, AMissingFontFileIsOneErrorAndNoGlyphs) {
    // A folder or a FIFO where the font should be must read as missing too (a FIFO would block).
    const std::string folder = ::testing::TempDir();
    const std::string fifo = folder + "/font-fifo-" + std::to_string(getpid());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // No file named at all (settings left at their defaults) reads as missing too.
    for (const std::string& path :
         {std::string("/nonexistent/NoSuchFont.ttf"), folder, fifo, std::string()}) {
        engine::LogCapture log;
        FontAtlas atlas;
        FontAtlasSettings settings;
        settings.regularPath = path;
        EXPECT_FALSE(atlas.Load(settings));
        EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, path));
    }
    unlink(fifo.c_str());
    engine::LogCapture log;
    FontAtlas atlas;
    FontAtlasSettings settings;
    settings.regularPath = "/nonexistent/NoSuchFont.ttf";
    EXPECT_FALSE(atlas.Load(settings));
    EXPECT_EQ(atlas.Find(FontStyle::Normal, U'A'), nullptr);
    std::vector<PlacedGlyph> glyphs;
    LayOutText(atlas, U"START", {{0, 0}, {200, 50}}, {}, glyphs);
    EXPECT_TRUE(glyphs.empty());
}

TEST(TextLayout, AlignsWrapsAndFitsInsideTheRectangle) {
    const FontAtlas& atlas = testing_support::SharedAtlas();
    ASSERT_TRUE(atlas.IsLoaded());
    const engine::ScreenRect rect{{100, 200}, {300, 60}};
    std::vector<PlacedGlyph> glyphs;

    // Each anchor puts the text's box at that side of the rectangle.
    struct AnchorCase {
        TextAnchor anchor;
        int column;  // 0 left, 1 centre, 2 right
        int row;     // 0 top, 1 middle, 2 bottom
    };
    for (const AnchorCase& c :
         {AnchorCase{TextAnchor::UpperLeft, 0, 0}, AnchorCase{TextAnchor::MiddleCenter, 1, 1},
          AnchorCase{TextAnchor::LowerRight, 2, 2}}) {
        glyphs.clear();
        TextSetting setting;
        setting.pixelSize = 24;
        setting.alignment = c.anchor;
        LayOutText(atlas, U"GARAGE", rect, setting, glyphs);
        ASSERT_EQ(glyphs.size(), 6u);
        const engine::ScreenRect box = Bounds(glyphs);
        const float x[] = {rect.Min().x - box.Min().x, rect.Center().x - box.Center().x,
                           rect.Max().x - box.Max().x};
        const float y[] = {rect.Max().y - box.Max().y, rect.Center().y - box.Center().y,
                           rect.Min().y - box.Min().y};
        EXPECT_NEAR(x[c.column], 0.0f, 3.0f) << static_cast<int>(c.anchor);
        EXPECT_NEAR(y[c.row], 0.0f, 8.0f) << static_cast<int>(c.anchor);
        EXPECT_TRUE(box.Min().x >= rect.Min().x - 3 && box.Max().x <= rect.Max().x + 3);
    }

    // A long sentence wraps into lines no wider than the rectangle.
    glyphs.clear();
    TextSetting wrapped;
    wrapped.pixelSize = 20;
    wrapped.alignment = TextAnchor::UpperLeft;
    const std::u32string sentence =
        DecodeUtf8("WRITE_EXTERNAL_STORAGE is NOT permitted and checked never ask again option");
    LayOutText(atlas, sentence, {{0, 0}, {260, 100}}, wrapped, glyphs);
    const engine::ScreenRect block = Bounds(glyphs);
    EXPECT_GT(LineWidth(atlas, sentence, wrapped), 260.0f);
    EXPECT_GT(block.size.y, 2.5f * 20.0f) << "wrapped onto several lines";
    // The first word alone is wider than 260 px at this size, so only it may spill over.
    EXPECT_LE(block.Max().x, LineWidth(atlas, U"WRITE_EXTERNAL_STORAGE", wrapped) + 2.0f);

    // Best fit shrinks a label that is too wide, never below half its size, and leaves one that fits.
    TextSetting label;
    label.pixelSize = 26;
    label.style = FontStyle::Bold;
    const float fitted = FittingSize(atlas, U"Very High", {110, 50}, label);
    EXPECT_LT(fitted, 26.0f);
    EXPECT_GE(fitted, 13.0f);
    label.pixelSize = fitted;
    EXPECT_LE(LineWidth(atlas, U"Very High", label), 110.5f);
    label.pixelSize = 26;
    EXPECT_EQ(FittingSize(atlas, U"OK", {110, 50}, label), 26.0f);
}
