#pragma once

#include "platform/interface/font_atlas.h"

namespace testing_support {

/// One baked atlas for every test of the binary: baking takes a noticeable fraction of a second.
inline const platform::interface::FontAtlas& SharedAtlas() {
    static platform::interface::FontAtlas atlas;
    static const bool loaded = atlas.Load();
    (void)loaded;
    return atlas;
}

}  // namespace testing_support
