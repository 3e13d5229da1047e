/*
 * Holds the GLSL text of the vertex and fragment stages for meshes, ground, soft ground, shadow
 * map, particles and sky. The texts have no #version line, so one must be put in front before they
 * are compiled. The world-space stages pass a world position on, from which the fragment side
 * works out fog and, for lit surfaces, light and shadow. Names and types of the varyings must
 * agree within a pair, and the attribute locations must match the vertex setup of the drawing
 * code.
 */
#include "platform/gpu/shader_sources.h"

#include "platform/gpu/shader_preamble.h"

namespace platform::gpu::shader_sources {

// The model matrix is a per-draw-instance attribute rather than a uniform. A mat4 takes one
// location per column, so aModel fills 4 to 7 and none of those is free for another attribute. One
// world position feeds both the camera and the light projection, which keeps the shadow lookup in
// step with the drawn surface.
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

// Colour is the product of material, vertex and, if present, texture colour; the alpha skips
// lighting and fog. The v coordinate is flipped, so v = 0.25 reads the texture at 0.75. The fixed
// gloss of 0.3 gives Lit() a highlight exponent of 40 and a strength of 0.22.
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
out vec3 vNormal;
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
    vNormal = mat3(uModel) * n;
    vUv = uv;
    vShadow = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

// The canvas holds depth in r, darkening in g, wetness in b and coverage in a. Full g, b and a
// with uTrackDarkening 0.4 leave 0.6 * 0.75 = 0.45 of the base colour. Without a canvas the mark
// stays zero and the relief points straight up, so colour and normal are unchanged. At most eight
// soft areas are read. One spanning 10 to 20 on both axes is cut out from 10.3 to 19.7, and one
// narrower than 0.6 is not cut at all.
const std::string_view kGroundFragment =
    OFFROAD_LIGHTING OFFROAD_GROOVE OFFROAD_GROUND_GRAIN OFFROAD_GROUND_LOOK R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform float uHasMainTex;
uniform float uHasDisp;
uniform float uTrackDarkening;
uniform mat3 uNormalMatrix;
uniform vec4 uSoftAreas[8];  // world min x, min z, max x, max z of the patches of soft ground
uniform int uSoftAreaCount;
out vec4 fragColour;
void main() {
    // A patch of soft ground shows its own mud down to the bottom of its ruts: the firm ground
    // beneath would show through them. A band inside the patch's edge keeps the ground, so a view
    // passing under the patch's lip (it lies a little above the ground) still meets ground there.
    for (int i = 0; i < 8; ++i) {
        if (i >= uSoftAreaCount) break;
        vec4 a = uSoftAreas[i];
        if (all(greaterThan(vWorld.xz, a.xy + 0.3)) && all(lessThan(vWorld.xz, a.zw - 0.3))) discard;
    }
    vec2 t = vec2(vUv.x, 1.0 - vUv.y);
    vec4 base = vec4(GroundAlbedo(vWorld, vNormal, uColor.rgb), uColor.a);
    if (uHasMainTex > 0.5) base *= texture(uMainTex, t);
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
    vec3 c = Lit(albedo, GroundNormal(vNormal, uNormalMatrix, localNormal), vWorld, Shadow(vShadow), gloss);
    fragColour = vec4(Fogged(c, vWorld), 1.0);
}
)";

const std::string_view kSoftGroundVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 aColour;  // alpha: the vertex's height at rest
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uTrackDepth;
out vec3 vWorld;
out vec3 vNormal;
out float vPressed;
out vec4 vShadow;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(uModel) * aNormal;
    vPressed = uTrackDepth > 0.0 ? clamp((aColour.a - aPosition.y) / uTrackDepth, 0.0, 1.0) : 0.0;
    vShadow = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

// The patch's rim takes the firm ground's own colour and grain, so the ground around it runs into
// the mud without a seam; the mud's outline is rounded and ragged inside the patch's square.
const std::string_view kSoftGroundFragment = OFFROAD_LIGHTING OFFROAD_GROUND_GRAIN OFFROAD_GROUND_LOOK R"(
in vec3 vWorld;
in vec3 vNormal;
in float vPressed;
in vec4 vShadow;
uniform vec4 uColor;         // the soft ground's own colour
uniform vec3 uGroundColour;  // the firm ground's colour
uniform vec4 uArea;          // the patch: world min x, min z, max x, max z
uniform float uWetness;
out vec4 fragColour;
void main() {
    vec2 centre = 0.5 * (uArea.xy + uArea.zw);
    vec2 halfSize = max(0.5 * (uArea.zw - uArea.xy), vec2(0.05));
    float shortest = min(halfSize.x, halfSize.y);
    float corner = 0.45 * shortest;
    vec2 q = abs(vWorld.xz - centre) - (halfSize - corner);
    float outside = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - corner;  // below 0 inside
    float band = clamp(0.35 * shortest, 0.3, 2.5);
    // The noise only pulls the outline inward, so the square's edge itself is always firm ground.
    float ragged = texture(uGrain, vWorld.xz * 0.09).r * band;
    float soft = smoothstep(0.0, band, -outside - ragged);
    vec3 ground = GroundAlbedo(vWorld, vNormal, uGroundColour);
    vec3 mud = uColor.rgb * (0.8 + 0.4 * texture(uGrain, vWorld.xz * 0.71).g);
    vec3 albedo = mix(ground, mud, soft);
    // Pressed ground is churned and, where it is soft, wet: darker and glossier.
    albedo *= 1.0 - vPressed * mix(0.3, 0.55, uWetness * soft);
    float gloss = clamp(uWetness * soft * (0.3 + 0.6 * vPressed), 0.0, 1.0);
    vec3 c = Lit(albedo, normalize(vNormal), vWorld, Shadow(vShadow), gloss);
    fragColour = vec4(Fogged(c, vWorld), 1.0);
}
)";

// Position and instance matrix use the same locations as the standard mesh stage, so both can read
// one vertex setup. The transform must also stay the same as there, or shadows would part from
// their meshes.
const std::string_view kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 aModel;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * (aModel * vec4(aPosition, 1.0));
}
)";

// Depth is written without any fragment output, which suits a framebuffer that has no colour
// attachment.
const std::string_view kShadowFragment = R"(
precision mediump float;
void main() {}
)";

// The quad is built along the camera's right and up axes so that it faces the view. With a size of
// 2, a corner at (0.5, 0) lands one unit to the right of the centre. Locations 4 and 5 carry other
// data than in the mesh stages, so particles need their own attribute setup.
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

// Makes a soft round sprite out of the quad: r reaches 1 at a distance of 0.5 from the centre,
// where the alpha is gone. At 0.4, r is 0.8, which halves the alpha and scales the colour by 0.86.
// Nearly clear fragments are discarded and so write neither colour nor depth.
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

// Needs no vertex buffer: vertex numbers 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3), one triangle
// that covers the whole screen. With z equal to w the depth is 1, the far plane, so against a
// depth buffer cleared to 1 it passes with GL_LEQUAL but not with GL_LESS.
const std::string_view kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The view ray comes from unprojecting the pixel on the far plane, and the division by w must
// precede subtracting the camera position. Fog colour is full at and below the horizon, half at an
// upward component of 0.0625 and gone from 0.125, about 7 degrees up, so fogged distant ground
// meets the sky without an edge. The power of 600 draws the small sun disc and the power of 12 its
// wide glow.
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
