#include "platform/gpu/ui_shader.h"

#include "platform/gpu/gl.h"

namespace platform::gpu {

namespace {

// GLSL ES 3.00 bodies; GlProgram puts the version line for the context in front.
constexpr const char* kVertex = R"(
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
constexpr const char* kFragment = R"(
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

}  // namespace

bool UiShader::Build(GlFlavour flavour) {
    Release();
    if (!mProgram.Build("interface", kVertex, kFragment, flavour))
        return false;
    mFramebuffer = mProgram.Uniform("uFramebuffer");
    glUseProgram(mProgram.Id());
    glUniform1i(mProgram.Uniform("uTexture"), 0);
    glUseProgram(0);
    return true;
}

void UiShader::Release() {
    mProgram.Release();
    mFramebuffer = -1;
}

}  // namespace platform::gpu
