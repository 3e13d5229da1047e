#pragma once

#include <string>
#include <string_view>

#include "platform/gpu/gl.h"

namespace platform::gpu {

/// Which GL the context speaks: the shaders are written in GLSL ES 3.00 and their version line is
/// adapted for desktop GL 3.3 core.
enum class GlFlavour {
    Es30,
    Core33,
};

/// A linked GL program made of one vertex and one fragment shader.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// Compiles and links; false, with the compiler's message in the log under `name`, on failure.
    /// `defines` is inserted after the version line ("#define X 1\n" lines).
    bool Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
               GlFlavour flavour, std::string_view defines = {});
    void Release();
    GLuint Id() const { return mProgram; }
    /// The uniform's location, -1 when the program has none of that name.
    GLint Uniform(const char* name) const { return glGetUniformLocation(mProgram, name); }

    /// The source as the context wants it: "#version 300 es" or "#version 330 core" first.
    static std::string Adapt(std::string_view source, GlFlavour flavour, std::string_view defines);

private:
    GLuint mProgram = 0;
};

}  // namespace platform::gpu
