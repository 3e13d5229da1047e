// The interface's font atlas from any bytes where a font file should be. Property: it loads or it
// refuses with an error, and a loaded atlas lays out text and kerns without reading outside the
// file (the sanitizers watch every read the rasterizer makes).
#include "fuzz/fuzz_support.h"
#include "platform/interface/font_atlas.h"
#include "platform/interface/text_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::filesystem::path file = fuzz::AsFile("font.ttf", data, size);
    platform::interface::FontAtlasSettings settings;
    settings.regularPath = file.string();
    settings.boldPath = file.string();
    // A small atlas: the bytes, not the baking, are under test.
    settings.bakeEm = 12.0f;
    platform::interface::FontAtlas atlas;
    if (atlas.Load(settings)) {
        std::vector<platform::interface::PlacedGlyph> glyphs;
        platform::interface::LayOutText(atlas, U"AB A\u00e7B?", {{0, 0}, {200, 50}}, {}, glyphs);
    }
    return 0;
}
