#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/gpu/gl.h"
#include "platform/gpu/gl_program.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace testing_support {

/// A GL context without a display (SDL's offscreen video driver on EGL) drawing into a colour
/// framebuffer object of a given size. Tries GL ES 3.0 first, then desktop GL 3.3 core. Ok() is
/// false, with Why() saying why, when neither can be made; tests then skip.
class OffscreenGl {
public:
    OffscreenGl(int width, int height) : mWidth(width), mHeight(height) {
#if defined(__SANITIZE_ADDRESS__)
        // The GL driver keeps allocations for the process that the leak checker cannot see being
        // held (it reports them after the driver's code is unloaded at exit); what this thread
        // allocates while a context lives is left out of the leak check. The code drawn with is
        // leak-checked by the tests that run it without GL.
        __lsan_disable();
#endif
        if (!VideoStarted()) {
            mWhy = std::string("no SDL video: ") + SDL_GetError();
            return;
        }
        for (bool desktop : {false, true}) {
            SDL_GL_ResetAttributes();
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                                desktop ? SDL_GL_CONTEXT_PROFILE_CORE : SDL_GL_CONTEXT_PROFILE_ES);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, desktop ? 3 : 0);
            mWindow = SDL_CreateWindow("test", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            if (mWindow)
                mContext = SDL_GL_CreateContext(mWindow);
            if (mContext) {
                mDesktop = desktop;
                break;
            }
            mWhy = std::string("no GL context: ") + SDL_GetError();
            if (mWindow)
                SDL_DestroyWindow(mWindow);
            mWindow = nullptr;
        }
        if (!mContext)
            return;
        glGenFramebuffers(1, &mFramebuffer);
        glGenRenderbuffers(1, &mColor);
        glBindRenderbuffer(GL_RENDERBUFFER, mColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColor);
        mOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (!mOk)
            mWhy = "the framebuffer object is incomplete";
    }
    ~OffscreenGl() {
        if (mContext) {
            glDeleteFramebuffers(1, &mFramebuffer);
            glDeleteRenderbuffers(1, &mColor);
            SDL_GL_DeleteContext(mContext);
        }
        if (mWindow)
            SDL_DestroyWindow(mWindow);
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;

    bool Ok() const {
        return mOk;
    }
    const std::string& Why() const {
        return mWhy;
    }
    platform::gpu::GlFlavour Flavour() const {
        return mDesktop ? platform::gpu::GlFlavour::Core33 : platform::gpu::GlFlavour::Es30;
    }
    int Width() const {
        return mWidth;
    }
    int Height() const {
        return mHeight;
    }

    void Clear(const glm::vec4& color) {
        glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        glViewport(0, 0, mWidth, mHeight);
        glClearColor(color.x, color.y, color.z, color.w);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    /// RGBA rows from the bottom (GL's order), so pixel (x, y) has y up like screen rectangles.
    std::vector<std::uint8_t> Read() const {
        std::vector<std::uint8_t> pixels(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight) * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

private:
    /// SDL's video stays up for the rest of the process once started: shutting it down unloads the
    /// GL driver, and what the driver still held would then read as leaks to the leak checker.
    static bool VideoStarted() {
        static const bool started = [] {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        }();
        return started;
    }

    int mWidth;
    int mHeight;
    bool mOk = false;
    bool mDesktop = false;
    std::string mWhy;
    SDL_Window* mWindow = nullptr;
    SDL_GLContext mContext = nullptr;
    unsigned mFramebuffer = 0;
    unsigned mColor = 0;
};

}  // namespace testing_support
