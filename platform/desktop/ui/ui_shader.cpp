/*
 * Builds the single OpenGL program for interface quads and keeps its handle and the location of
 * its framebuffer-size uniform. Both stages are held as GLSL ES text; ForContext adapts the
 * version line, Compile makes the shader objects and Build links them. Solid boxes, pictures and
 * glyphs share the program because the mode travels with the vertices. Building and releasing need
 * a current GL context.
 */
#include "platform/desktop/ui/ui_shader.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <vector>

#include "engine/log/log.h"

namespace platform::desktop {

namespace {

// Must match the first line of both sources exactly, because ForContext looks for it there.
constexpr const char* kEsVersion = "#version 300 es";
constexpr const char* kDesktopVersion = "#version 330 core";

// Maps pixels to clip space: with a framebuffer 800 wide, x = 0, 400 and 800 become -1, 0 and 1.
// There is no vertical flip, so y = 0 is the bottom edge. The shape is flat, taken from one vertex
// per triangle, so all vertices of a quad should carry the same one.
constexpr const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
uniform vec2 uFramebuffer;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    gl_Position = vec4(aPosition / uFramebuffer * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Mode 0: solid, corners rounded by the signed distance to a rounded box (uv is the offset from the
// quad's centre in pixels). Mode 1: picture times colour. Mode 2: distance-field glyph, its edge
// smoothed over one screen pixel whatever the size.
constexpr const char* kFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vShape;
out vec4 fragColor;
void main() {
    vec4 color = vColor;
    int mode = int(vShape.w + 0.5);
    if (mode == 0) {
        float radius = vShape.z;
        if (radius > 0.0) {
            vec2 q = abs(vUv) - (vShape.xy - vec2(radius));
            float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
            color.a *= clamp(0.5 - d, 0.0, 1.0);
        }
    } else if (mode == 1) {
        color *= texture(uTexture, vUv);
    } else {
        float dist = texture(uTexture, vUv).r;
        float width = max(fwidth(dist) * 0.7, 0.001);
        color.a *= smoothstep(0.5 - width, 0.5 + width, dist);
    }
    fragColor = color;
}
)";

// Returns 0 after logging a failure; otherwise the caller owns the shader object.
unsigned Compile(GLenum kind, const std::string& source) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length may be 0; one zeroed char still gives a valid empty string.
    std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    engine::Log::Error(std::string("interface shader does not compile: ") + log.data());
    glDeleteShader(shader);
    return 0;
}

}  // namespace

const char* UiShader::VertexSource() {
    return kVertex;
}

// Shape holds the half size in xy, the corner radius in z and the mode in w. For half size 50 by
// 20 and radius 8, offset (50, 0) gives distance 0 and half coverage; the corner (50, 20) gives
// about 3.3 and is transparent.
const char* UiShader::FragmentSource() {
    return kFragment;
}

std::string UiShader::ForContext(const char* source, bool desktopGl) {
    std::string text = source;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (desktopGl && text.rfind(kEsVersion, 0) == 0)
        text.replace(0, std::char_traits<char>::length(kEsVersion), kDesktopVersion);
    return text;
}

bool UiShader::Build(bool desktopGl) {
    // Frees an earlier program first, so a failed rebuild leaves none.
    Release();
    const unsigned vertex = Compile(GL_VERTEX_SHADER, ForContext(kVertex, desktopGl));
    const unsigned fragment = Compile(GL_FRAGMENT_SHADER, ForContext(kFragment, desktopGl));
    if (vertex == 0 || fragment == 0) {
        // GL ignores a delete of 0, so this frees whichever stage did compile.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only marked here and go away with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        engine::Log::Error(std::string("interface shader does not link: ") + log);
        glDeleteProgram(program);
        return false;
    }
    mProgram = program;
    mFramebuffer = glGetUniformLocation(program, "uFramebuffer");
    // glUniform1i acts on the program in use. The sampler value stays with the program, so drawing
    // code only has to bind its texture to unit 0.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
    glUseProgram(0);
    return true;
}

// Can be called repeatedly; GL ignores uniform writes to location -1.
void UiShader::Release() {
    if (mProgram != 0)
        glDeleteProgram(mProgram);
    mProgram = 0;
    mFramebuffer = -1;
}

}  // namespace platform::desktop
