#pragma once

#include "content/content_paths.h"
#include "platform/interface/font_atlas.h"

namespace testing_support {

/// The faces the game ships, read from the content folder as the game reads them.
inline platform::interface::FontAtlasSettings ShippedFont() {
    return platform::interface::FontAtlasSettings::InFolder(content::FontDir());
}

/// One baked atlas for every test of the binary: baking takes a noticeable fraction of a second.
inline const platform::interface::FontAtlas& SharedAtlas() {
    static platform::interface::FontAtlas atlas;
    static const bool loaded = atlas.Load(ShippedFont());
    (void)loaded;
    return atlas;
}

}  // namespace testing_support
