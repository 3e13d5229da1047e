#include "platform/gpu/decal_shader_sources.h"

#include "platform/gpu/shader_preamble.h"

namespace platform::gpu::shader_sources {

// The light is the ground's (the shared lighting preamble: sun, sky and ground ambient, one shadow
// tap, fog), so a print blends into the ground around it; what the decal adds is the relief of its
// canvas (the shared groove relief). Drawn after "Furrow/Ground"'s vertex shader with the displacement off.
const std::string_view kGroundDecalFragment =
    OFFROAD_LIGHTING OFFROAD_GROOVE OFFROAD_GROUND_GRAIN OFFROAD_GROUND_LOOK R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
uniform vec4 uColor;
uniform float uTrackDarkening;
uniform mat3 uNormalMatrix;
out vec4 fragColour;
void main() {
    vec2 t = vec2(vUv.x, 1.0 - vUv.y);
    vec4 mark = texture(uDispTex, t);
    float cover = clamp(mark.a, 0.0, 1.0);
    if (cover < 0.004) discard;
    vec3 base = GroundAlbedo(vWorld, vNormal, uColor.rgb);
    // The walls of the lugs, lit as the ground lights its ruts.
    vec3 n = GroundNormal(vNormal, uNormalMatrix, GrooveNormal(t, mark.r));
    float wet = clamp(mark.b, 0.0, 1.0);
    vec3 albedo = base * (1.0 - clamp(mark.g, 0.0, 1.0) * uTrackDarkening) * (1.0 - 0.25 * wet);
    vec3 c = Lit(albedo, n, vWorld, Shadow(vShadow), wet);
    fragColour = vec4(Fogged(c, vWorld), cover);
}
)";

}  // namespace platform::gpu::shader_sources
