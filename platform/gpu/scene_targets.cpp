#include "platform/gpu/scene_targets.h"

#include <algorithm>

#include "engine/log/log.h"

namespace platform::gpu {
namespace {

/// Clears what earlier calls left, so the next check speaks of one call only (bounded: a lost
/// context may keep reporting).
void ClearGlErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

/// The colour format the multisampled target needs: a multisampled resolve copies only between
/// identical formats, and many windows have no alpha channel.
GLenum WindowColourFormat(GlFlavour flavour) {
    constexpr GLenum kBackLeft = 0x0402;  // the core profile's name for the window's back buffer
    ClearGlErrors();
    GLint alpha = 8;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, flavour == GlFlavour::Es30 ? GL_BACK : kBackLeft,
                                          GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
    if (glGetError() != GL_NO_ERROR) {
        return GL_RGBA8;
    }
    return alpha > 0 ? GL_RGBA8 : GL_RGB8;
}

}  // namespace

void SceneTargets::SetShadowSize(int side) {
    if (side == mShadowSize) {
        return;
    }
    ReleaseShadow();
    // The side is kept even when the driver refuses the map: the light's texel snapping follows it.
    mShadowSize = side;
    if (side <= 0) {
        return;
    }
    glGenTextures(1, &mShadowMap);
    glBindTexture(GL_TEXTURE_2D, mShadowMap);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT24, side, side);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &mShadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, mShadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, mShadowMap, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        engine::Log::Warning("renderer: the shadow map cannot be drawn into; no shadows");
        glDeleteTextures(1, &mShadowMap);
        glDeleteFramebuffers(1, &mShadowFramebuffer);
        mShadowMap = mShadowFramebuffer = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneTargets::ReleaseShadow() {
    if (mShadowMap != 0) {
        glDeleteTextures(1, &mShadowMap);
        glDeleteFramebuffers(1, &mShadowFramebuffer);
    }
    mShadowMap = mShadowFramebuffer = 0;
    mShadowSize = 0;
}

bool SceneTargets::EnsureMultisample(int width, int height, int samples) {
    if (mMsaaRefused && samples > 0) {
        // The driver refused it once; asking again at every quality change would only warn again.
        ReleaseMultisample();
        return false;
    }
    if (samples <= 0) {
        ReleaseMultisample();
        return true;
    }
    if (mMsaaFramebuffer != 0 && mMsaaWidth == width && mMsaaHeight == height && mMsaaSamples == samples) {
        return true;
    }
    ReleaseMultisample();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const int granted = std::min(samples, static_cast<int>(maxSamples));
    if (granted <= 0) {
        return true;
    }
    glGenFramebuffers(1, &mMsaaFramebuffer);
    glGenRenderbuffers(1, &mMsaaColour);
    glGenRenderbuffers(1, &mMsaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, mMsaaColour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, granted, WindowColourFormat(mFlavour), width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, mMsaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, granted, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, mMsaaFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mMsaaColour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mMsaaDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        engine::Log::Warning("renderer: no multisampled target; drawing without multisampling");
        ReleaseMultisample();
        mMsaaRefused = true;
        return false;
    }
    mMsaaWidth = width;
    mMsaaHeight = height;
    mMsaaSamples = samples;
    mMsaaResolveChecked = false;
    return true;
}

void SceneTargets::Resolve(int width, int height) {
    if (mMsaaFramebuffer == 0) {
        return;
    }
    if (!mMsaaResolveChecked) {
        ClearGlErrors();
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mMsaaFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (mMsaaResolveChecked) {
        return;
    }
    // Checked once per target: a copy that worked keeps working, and asking the driver every
    // frame would stall it.
    if (glGetError() != GL_NO_ERROR) {
        engine::Log::Warning(
            "renderer: the multisampled picture cannot be copied to the window; "
            "drawing without multisampling");
        ReleaseMultisample();
        mMsaaRefused = true;
        return;
    }
    mMsaaResolveChecked = true;
}

void SceneTargets::ReleaseMultisample() {
    if (mMsaaFramebuffer != 0) {
        glDeleteFramebuffers(1, &mMsaaFramebuffer);
        glDeleteRenderbuffers(1, &mMsaaColour);
        glDeleteRenderbuffers(1, &mMsaaDepth);
    }
    mMsaaFramebuffer = mMsaaColour = mMsaaDepth = 0;
    mMsaaWidth = mMsaaHeight = mMsaaSamples = 0;
}

void SceneTargets::Release() {
    ReleaseShadow();
    ReleaseMultisample();
}

std::uint64_t SceneTargets::MemoryBytes() const {
    std::uint64_t bytes = 0;
    if (mMsaaFramebuffer != 0) {
        bytes += static_cast<std::uint64_t>(mMsaaWidth) * mMsaaHeight * mMsaaSamples * 8u;
    }
    if (mShadowMap != 0) {
        bytes += static_cast<std::uint64_t>(mShadowSize) * static_cast<std::uint64_t>(mShadowSize) * 4u;
    }
    return bytes;
}

}  // namespace platform::gpu
