#include "platform/gpu/shader_sources.h"

#include "platform/gpu/shader_preamble.h"

namespace platform::gpu::shader_sources {

const std::string_view kStandardVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColour;
layout(location = 4) in mat4 aModel;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColour;
out vec4 vShadow;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(aModel) * aNormal;
    vUv = aUv;
    vColour = aColour;
    vShadow = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

const std::string_view kStandardFragment = OFFROAD_LIGHTING R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColour;
in vec4 vShadow;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform float uHasMainTex;
out vec4 fragColour;
void main() {
    vec4 base = uColor * vColour;
    if (uHasMainTex > 0.5) base *= texture(uMainTex, vec2(vUv.x, 1.0 - vUv.y));
    vec3 n = normalize(vNormal);
    vec3 c = Lit(base.rgb, n, vWorld, Shadow(vShadow), 0.3);
    fragColour = vec4(Fogged(c, vWorld), base.a);
}
)";

const std::string_view kGroundVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uGridMode;    // 1: aPosition.xz are offsets of a camera-centred grid over a flat plane
uniform vec2 uGridCentre;   // plane-local x, z of the grid's centre
uniform float uGridScale;   // metres per grid unit: the grid's steps follow the canvas's texels
uniform vec4 uPlaneBounds;  // plane-local min x, min z, max x, max z
uniform float uPlaneHeight;
uniform highp sampler2D uDispTex;
uniform float uHasDisp;
uniform float uTrackDepth;
out vec3 vWorld;
out vec2 vUv;
out vec4 vShadow;
void main() {
    vec3 local;
    vec2 uv;
    vec3 n;
    if (uGridMode > 0.5) {
        vec2 xz = clamp(uGridCentre + aPosition.xz * uGridScale, uPlaneBounds.xy, uPlaneBounds.zw);
        local = vec3(xz.x, uPlaneHeight, xz.y);
        uv = (xz - uPlaneBounds.xy) / (uPlaneBounds.zw - uPlaneBounds.xy);
        n = vec3(0.0, 1.0, 0.0);
    } else {
        local = aPosition;
        uv = aUv;
        n = aNormal;
    }
    float depth = uHasDisp > 0.5 ? textureLod(uDispTex, vec2(uv.x, 1.0 - uv.y), 0.0).r : 0.0;
    local -= n * depth * uTrackDepth;
    vec4 world = uModel * vec4(local, 1.0);
    vWorld = world.xyz;
    vUv = uv;
    vShadow = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

const std::string_view kGroundFragment = OFFROAD_LIGHTING OFFROAD_GROOVE R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vShadow;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform float uHasMainTex;
uniform float uHasDisp;
uniform float uTrackDarkening;
uniform mat3 uNormalMatrix;
uniform sampler2D uGrain;
out vec4 fragColour;
void main() {
    vec2 t = vec2(vUv.x, 1.0 - vUv.y);
    vec4 base = uColor;
    if (uHasMainTex > 0.5) base *= texture(uMainTex, t);
    // Grain of the soil, so the ground reads as a surface at every distance: two octaves of a tiled
    // noise picture.
    float grain = 0.65 * texture(uGrain, vWorld.xz * 0.05).r + 0.35 * texture(uGrain, vWorld.xz * 0.37).g;
    base.rgb *= 0.82 + 0.36 * grain;
    vec4 mark = vec4(0.0);
    vec3 localNormal = vec3(0.0, 1.0, 0.0);
    if (uHasDisp > 0.5) {
        mark = texture(uDispTex, t);
        localNormal = GrooveNormal(t, mark.r);
    }
    float cover = clamp(mark.a, 0.0, 1.0);
    vec3 marked = base.rgb * (1.0 - clamp(mark.g, 0.0, 1.0) * uTrackDarkening) * (1.0 - 0.25 * clamp(mark.b, 0.0, 1.0));
    vec3 albedo = mix(base.rgb, marked, cover);
    float gloss = clamp(mark.b, 0.0, 1.0) * cover;
    vec3 n = normalize(uNormalMatrix * localNormal);
    vec3 c = Lit(albedo, n, vWorld, Shadow(vShadow), gloss);
    fragColour = vec4(Fogged(c, vWorld), 1.0);
}
)";

const std::string_view kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 aModel;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * (aModel * vec4(aPosition, 1.0));
}
)";

const std::string_view kShadowFragment = R"(
precision mediump float;
void main() {}
)";

const std::string_view kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 4) in vec4 aCentreSize;
layout(location = 5) in vec4 aColour;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColour;
out vec3 vWorld;
void main() {
    vec3 world = aCentreSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * aCentreSize.w;
    vCorner = aCorner;
    vColour = aColour;
    vWorld = world;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const std::string_view kParticleFragment = OFFROAD_FOG R"(
in vec2 vCorner;
in vec4 vColour;
in vec3 vWorld;
out vec4 fragColour;
void main() {
    float r = length(vCorner) * 2.0;
    float alpha = vColour.a * (1.0 - smoothstep(0.6, 1.0, r));
    if (alpha < 0.01) discard;
    fragColour = vec4(Fogged(vColour.rgb * (1.1 - 0.3 * r), vWorld), alpha);
}
)";

const std::string_view kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const std::string_view kSkyFragment = R"(
precision highp float;
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uSunDirection;
uniform vec3 uZenithColour;
uniform vec3 uHorizonColour;
uniform vec3 uFogColour;
out vec4 fragColour;
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w - uCameraPosition);
    float up = clamp(direction.y, -1.0, 1.0);
    vec3 sky = mix(uHorizonColour, uZenithColour, pow(max(up, 0.0), 0.6));
    sky = mix(sky, uFogColour, clamp(1.0 - up * 8.0, 0.0, 1.0));
    float sun = max(dot(direction, uSunDirection), 0.0);
    sky += vec3(1.0, 0.9, 0.7) * (pow(sun, 600.0) * 2.0 + pow(sun, 12.0) * 0.15);
    fragColour = vec4(sky, 1.0);
}
)";

}  // namespace platform::gpu::shader_sources
