/*
 * Builds a GL program from two GLSL sources. Build drops the old program, has Adapt put the
 * version line and defines before each source, compiles both stages and links them; a failure is
 * logged and leaves the id at 0. The calls need a current GL context, the destructor included when
 * a program is still held.
 */
#include "platform/gpu/gl_program.h"

#include <vector>

#include "engine/log/log.h"

namespace platform::gpu {
namespace {

GLuint Compile(std::string_view name, GLenum stage, const std::string& source) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    // The null length array tells GL that the text ends at its terminating zero.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed char, so log.data() is a valid string even when the driver has no
        // message.
        std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        engine::Log::Error("shader '" + std::string(name) + "' (" +
                           (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                           ") does not compile: " + log.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    Release();
}

std::string GlProgram::Adapt(std::string_view source, GlFlavour flavour, std::string_view defines) {
    // GLSL wants the version directive ahead of everything but comments and white space, so the
    // defines can only follow it.
    std::string out = flavour == GlFlavour::Es30 ? "#version 300 es\n" : "#version 330 core\n";
    out += defines;
    // Precision statements are part of the sources; desktop GLSL accepts and ignores them.
    out += source;
    return out;
}

bool GlProgram::Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
                      GlFlavour flavour, std::string_view defines) {
    Release();
    GLuint vs = Compile(name, GL_VERTEX_SHADER, Adapt(vertexSource, flavour, defines));
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, Adapt(fragmentSource, flavour, defines));
    // Checked after both compiles, so one run logs the errors of both stages. Deleting shader 0 is
    // silently ignored.
    if (vs == 0 || fs == 0) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        return false;
    }
    mProgram = glCreateProgram();
    glAttachShader(mProgram, vs);
    glAttachShader(mProgram, fs);
    glLinkProgram(mProgram);
    // An attached shader is only flagged here; GL frees it once the program goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(mProgram, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        // A longer message is cut to fit, with its terminating zero.
        char log[2048] = {};
        glGetProgramInfoLog(mProgram, sizeof log, nullptr, log);
        engine::Log::Error("shader '" + std::string(name) + "' does not link: " + log);
        Release();
        return false;
    }
    return true;
}

void GlProgram::Release() {
    if (mProgram != 0) {
        glDeleteProgram(mProgram);
        // Back to 0, so a second call does nothing.
        mProgram = 0;
    }
}

}  // namespace platform::gpu
