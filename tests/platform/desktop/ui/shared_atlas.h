#pragma once

#include "platform/desktop/ui/font_atlas.h"

namespace testing_support {

/// One baked atlas for every test of the binary: baking takes a noticeable fraction of a second.
inline const platform::desktop::FontAtlas& SharedAtlas() {
    static platform::desktop::FontAtlas atlas;
    static const bool loaded = atlas.Load();
    (void)loaded;
    return atlas;
}

}  // namespace testing_support
