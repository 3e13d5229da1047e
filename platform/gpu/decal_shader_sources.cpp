#include "platform/gpu/decal_shader_sources.h"

#include "platform/gpu/shader_preamble.h"

namespace platform::gpu::shader_sources {

// The light is the ground's (the shared lighting preamble: sun, sky and ground ambient, one shadow
// tap, fog), so a print blends into the ground around it; what the decal adds is the relief of its
// canvas. Drawn after "Furrow/Ground"'s vertex shader with the displacement off.
const std::string_view kGroundDecalFragment = OFFROAD_LIGHTING R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vShadow;
uniform vec4 uColor;
uniform highp sampler2D uDispTex;
uniform vec2 uDispTexel;   // one texel in texture coordinates
uniform vec2 uPlaneSize;   // the tile's size along x and z, metres
uniform float uTrackDepth;
uniform float uTrackDarkening;
uniform mat3 uNormalMatrix;
uniform sampler2D uGrain;
out vec4 fragColour;
void main() {
    vec2 t = vec2(vUv.x, 1.0 - vUv.y);
    vec4 mark = texture(uDispTex, t);
    float cover = clamp(mark.a, 0.0, 1.0);
    if (cover < 0.004) discard;
    float grain = 0.65 * texture(uGrain, vWorld.xz * 0.05).r + 0.35 * texture(uGrain, vWorld.xz * 0.37).g;
    vec3 base = uColor.rgb * (0.82 + 0.36 * grain);
    // The walls of the lugs: the slope of the pressed canvas, central differences in metres.
    float right = texture(uDispTex, t + vec2(uDispTexel.x, 0.0)).r;
    float left = texture(uDispTex, t - vec2(uDispTexel.x, 0.0)).r;
    float front = texture(uDispTex, t - vec2(0.0, uDispTexel.y)).r;  // toward +z
    float back = texture(uDispTex, t + vec2(0.0, uDispTexel.y)).r;
    float dx = -(right - left) * uTrackDepth / (2.0 * uDispTexel.x * uPlaneSize.x);
    float dz = -(front - back) * uTrackDepth / (2.0 * uDispTexel.y * uPlaneSize.y);
    vec3 n = normalize(uNormalMatrix * vec3(-dx, 1.0, -dz));
    float wet = clamp(mark.b, 0.0, 1.0);
    vec3 albedo = base * (1.0 - clamp(mark.g, 0.0, 1.0) * uTrackDarkening) * (1.0 - 0.25 * wet);
    vec3 c = Lit(albedo, n, vWorld, Shadow(vShadow), wet);
    fragColour = vec4(Fogged(c, vWorld), cover);
}
)";

}  // namespace platform::gpu::shader_sources
