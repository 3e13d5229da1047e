#pragma once

#include "platform/gpu/gl_program.h"

namespace platform::gpu {

/// The one program the interface is drawn with: solid shapes with rounded corners, pictures and
/// distance-field text, picked per quad. Written in GLSL ES 3.00; GlProgram gives it the version
/// line of the context's flavour.
class UiShader {
public:
    /// Compiles and links; false, with the compiler's message in the log, when that fails. Needs a
    /// current GL context.
    bool Build(GlFlavour flavour);
    void Release();
    bool IsBuilt() const { return mProgram.Id() != 0; }

    unsigned Program() const { return mProgram.Id(); }
    /// Location of the framebuffer size uniform (vec2, pixels).
    int FramebufferLocation() const { return mFramebuffer; }

private:
    GlProgram mProgram;
    int mFramebuffer = -1;
};

}  // namespace platform::gpu
