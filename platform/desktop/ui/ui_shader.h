#pragma once

#include <string>

namespace platform::desktop {

/// The one program the interface is drawn with: solid shapes with rounded corners, pictures and
/// distance-field text, picked per quad. Written in GLSL ES 3.00; on a desktop GL context the
/// version line becomes "#version 330 core".
class UiShader {
public:
    /// Compiles and links; false, with the compiler's message in the log, when that fails. Needs a
    /// current GL context.
    bool Build(bool desktopGl);
    void Release();
    bool IsBuilt() const { return mProgram != 0; }

    unsigned Program() const { return mProgram; }
    /// Location of the framebuffer size uniform (vec2, pixels).
    int FramebufferLocation() const { return mFramebuffer; }

    /// The source with its version line fitted to the context.
    static std::string ForContext(const char* source, bool desktopGl);
    static const char* VertexSource();
    static const char* FragmentSource();

private:
    unsigned mProgram = 0;
    int mFramebuffer = -1;
};

}  // namespace platform::desktop
