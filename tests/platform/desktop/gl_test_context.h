#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/desktop/sdl_window.h"

namespace testing_support {

/// A hidden-from-nobody window on SDL's offscreen driver (EGL, Mesa's software renderer), so GL tests
/// run without a display.
class GlTestContext {
public:
    GlTestContext() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        platform::desktop::WindowSettings settings;
        settings.width = 96;
        settings.height = 64;
        settings.vsync = false;
        std::string error;
        mOpen = mWindow.Open(settings, error);
        if (!mOpen) {
            ADD_FAILURE() << "no GL context on the offscreen driver: " << error;
        }
    }
    bool Open() const { return mOpen; }
    platform::desktop::SdlWindow& Window() { return mWindow; }

private:
    platform::desktop::SdlWindow mWindow;
    bool mOpen = false;
};

}  // namespace testing_support
