#pragma once

#include <cstdint>

#include "platform/gpu/gl.h"

namespace platform::gpu {

/// The off-window targets the scene is drawn into: the sun's shadow map and the multisampled
/// picture that is resolved into the window. Needs the GL context current; Release before it goes.
class SceneTargets {
public:
    SceneTargets() = default;
    ~SceneTargets() = default;
    SceneTargets(const SceneTargets&) = delete;
    SceneTargets& operator=(const SceneTargets&) = delete;

    /// Makes the shadow map of that side anew (0: none). A driver that cannot draw into it gives
    /// none, with a warning.
    void SetShadowSize(int side);
    /// The multisampled target for a window of that size with up to `samples` samples (0: none);
    /// false, with a warning, when the driver cannot make it (the caller draws without).
    bool EnsureMultisample(int width, int height, int samples);
    /// Copies the multisampled picture into the window's framebuffer.
    void Resolve(int width, int height) const;
    /// Drops the multisampled target (the quality changed).
    void ReleaseMultisample();
    void Release();

    GLuint ShadowMap() const { return mShadowMap; }
    GLuint ShadowFramebuffer() const { return mShadowFramebuffer; }
    int ShadowSize() const { return mShadowSize; }
    /// The framebuffer the scene is drawn into: the multisampled one, else the window's (0).
    GLuint SceneFramebuffer() const { return mMsaaFramebuffer; }
    /// Bytes the targets hold on the GPU.
    std::uint64_t MemoryBytes() const;

private:
    void ReleaseShadow();

    GLuint mShadowMap = 0;
    GLuint mShadowFramebuffer = 0;
    int mShadowSize = 0;

    GLuint mMsaaFramebuffer = 0;
    GLuint mMsaaColour = 0;
    GLuint mMsaaDepth = 0;
    int mMsaaWidth = 0;
    int mMsaaHeight = 0;
    int mMsaaSamples = 0;
};

}  // namespace platform::gpu
