#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/sdl/sdl_window.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace testing_support {

/// A window on SDL's offscreen driver (EGL, Mesa's software renderer), so GL tests run without a
/// display.
class GlTestContext {
public:
    GlTestContext() {
#if defined(__SANITIZE_ADDRESS__)
        // The GL driver keeps allocations the leak checker reports once the driver is unloaded at
        // exit; what this thread allocates while the context lives is left out of the leak check.
        __lsan_disable();
#endif
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        platform::sdl::WindowSettings settings;
        settings.width = 96;
        settings.height = 64;
        settings.vsync = false;
        std::string error;
        mOpen = mWindow.Open(settings, error);
        if (!mOpen) {
            ADD_FAILURE() << "no GL context on the offscreen driver: " << error;
        }
    }
    ~GlTestContext() {
        mWindow.Close();
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    bool Open() const {
        return mOpen;
    }
    platform::sdl::SdlWindow& Window() {
        return mWindow;
    }

private:
    platform::sdl::SdlWindow mWindow;
    bool mOpen = false;
};

}  // namespace testing_support
