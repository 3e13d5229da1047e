/*
 * Makes, resizes and frees two optional off-window targets, one for shadow depth and one for a
 * multisampled picture. A zero GL name means that a target is absent, and the resolve, the memory
 * count and the deletions test for it. Each setter compares the request with the stored size and
 * returns early on a match, so repeated calls with unchanged values cost no GL work. In a frame
 * the multisampled target must be ensured before drawing and resolved after it.
 */
#include "platform/gpu/scene_targets.h"

#include <algorithm>

#include "engine/log/log.h"

namespace platform::gpu {

void SceneTargets::SetShadowSize(int side) {
    if (side == mShadowSize) {
        return;
    }
    // This must run before the new side is stored, because it also sets mShadowSize to zero. The
    // storage made by glTexStorage2D cannot be resized, so a new side needs a new texture.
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
    // Compare mode makes a sampler2DShadow lookup return the lit fraction instead of the stored
    // depth. With GL_LEQUAL a point counts as lit when its depth is no greater than the one in the
    // map.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &mShadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, mShadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, mShadowMap, 0);
    // Only depth is attached, so colour writes and reads are switched off for this framebuffer.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    // Zeroed names tell users of the map that there is none. As the side stays stored, asking for
    // the same side again returns early and does not repeat the warning.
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
    // A driver that grants no samples is not a failure: the framebuffer stays 0, so the scene goes
    // straight to the window.
    if (granted <= 0) {
        return true;
    }
    glGenFramebuffers(1, &mMsaaFramebuffer);
    glGenRenderbuffers(1, &mMsaaColour);
    glGenRenderbuffers(1, &mMsaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, mMsaaColour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, granted, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, mMsaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, granted, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, mMsaaFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mMsaaColour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mMsaaDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        engine::Log::Warning("renderer: no multisampled target; drawing without multisampling");
        // The recorded size is cleared too, so a later call with samples above zero tries again.
        ReleaseMultisample();
        return false;
    }
    mMsaaWidth = width;
    mMsaaHeight = height;
    // The requested count is kept, not the granted one. If 8 is asked and 4 granted, the next
    // request for 8 still matches; storing 4 would rebuild the target on every call.
    mMsaaSamples = samples;
    return true;
}

void SceneTargets::Resolve(int width, int height) const {
    if (mMsaaFramebuffer == 0) {
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mMsaaFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Resolving samples needs source and destination rectangles of equal size, so width and height
    // must be those the target was made with. Depth is not copied.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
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
    // A 24-bit depth texel is counted as four bytes, so a side of 2048 gives 16,777,216. The casts
    // come before the product to keep it in 64 bits.
    if (mShadowMap != 0) {
        bytes += static_cast<std::uint64_t>(mShadowSize) * static_cast<std::uint64_t>(mShadowSize) * 4u;
    }
    return bytes;
}

}  // namespace platform::gpu
