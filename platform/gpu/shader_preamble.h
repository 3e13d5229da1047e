#pragma once

// The fragment shaders' shared preambles (platform/gpu/*shader_sources.cpp), as string
// literals so that each program's source stays one constant.
//
// OFFROAD_FOG: exponential distance fog, Fogged(colour, world position), for everything drawn in
// the world.
#define OFFROAD_FOG                                        \
    "precision highp float;\n"                             \
    "uniform vec3 uCameraPosition;\n"                      \
    "uniform vec3 uFogColour;\n"                           \
    "uniform float uFogDensity;\n"                         \
    "vec3 Fogged(vec3 c, vec3 world) {\n"                  \
    "    float d = length(world - uCameraPosition);\n"     \
    "    float f = 1.0 - exp(-d * uFogDensity);\n"         \
    "    return mix(c, uFogColour, clamp(f, 0.0, 1.0));\n" \
    "}\n"

// OFFROAD_LIGHTING: the fog, and the sun, the sky/ground ambient and the sun's shadow map for the lit
// surfaces: Shadow(light-space position) and Lit(albedo, normal, world position, shadow, gloss).
// Shadow() takes one tap: the comparison's linear filter already blends the four nearest texels.
#define OFFROAD_LIGHTING                                                                        \
    OFFROAD_FOG                                                                                 \
    "uniform vec3 uSunDirection;\n" /* toward the sun */                                        \
    "uniform vec3 uSunColour;\n"                                                                \
    "uniform vec3 uSkyAmbient;\n"                                                               \
    "uniform vec3 uGroundAmbient;\n"                                                            \
    "uniform float uShadowOn;\n"                                                                \
    "uniform highp sampler2DShadow uShadowMap;\n"                                               \
    "float Shadow(vec4 s) {\n"                                                                  \
    "    if (uShadowOn < 0.5) return 1.0;\n"                                                    \
    "    vec3 p = s.xyz / s.w * 0.5 + 0.5;\n"                                                   \
    "    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;\n" \
    "    return texture(uShadowMap, vec3(p.xy, p.z - 0.002));\n"                                \
    "}\n"                                                                                       \
    "vec3 Lit(vec3 albedo, vec3 n, vec3 world, float shadow, float gloss) {\n"                  \
    "    vec3 toEye = normalize(uCameraPosition - world);\n"                                    \
    "    if (dot(n, toEye) < 0.0) n = -n;\n"                                                    \
    "    float diffuse = max(dot(n, uSunDirection), 0.0) * shadow;\n"                           \
    "    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);\n"                   \
    "    vec3 h = normalize(uSunDirection + toEye);\n"                                          \
    "    float power = mix(16.0, 96.0, gloss);\n"                                               \
    "    float spec = pow(max(dot(n, h), 0.0), power) * (0.04 + 0.6 * gloss) * shadow;\n"       \
    "    return albedo * (ambient + uSunColour * diffuse) + uSunColour * spec;\n"               \
    "}\n"

// OFFROAD_GROOVE: the relief of a pressed canvas, one way for every shader that lights it (the ground
// and its decals), so a rut is lit alike on and off a decal. GrooveNormal(t, depth) is the
// plane-local normal at canvas coordinate t whose depth sample is `depth`: the slope toward +x and
// toward +z over one texel, in plane-local metres.
#define OFFROAD_GROOVE                                                                 \
    "uniform highp sampler2D uDispTex;\n"                                              \
    "uniform vec2 uDispTexel;\n" /* one texel in texture coordinates */                \
    "uniform vec2 uPlaneSize;\n" /* plane-local size along x and z, metres */          \
    "uniform float uTrackDepth;\n"                                                     \
    "vec3 GrooveNormal(vec2 t, float depth) {\n"                                       \
    "    float right = texture(uDispTex, t + vec2(uDispTexel.x, 0.0)).r;\n"            \
    "    float front = texture(uDispTex, t - vec2(0.0, uDispTexel.y)).r;\n" /* +z */   \
    "    float dx = -(right - depth) * uTrackDepth / (uDispTexel.x * uPlaneSize.x);\n" \
    "    float dz = -(front - depth) * uTrackDepth / (uDispTexel.y * uPlaneSize.y);\n" \
    "    return normalize(vec3(-dx, 1.0, -dz));\n"                                     \
    "}\n"

// OFFROAD_GROUND_GRAIN: the soil's grain, so the ground reads as a surface at every distance (two
// octaves of a tiled noise picture), and the ground's normal: the mesh's, tipped by a canvas's
// relief given as a plane-local normal. Shared by the ground and everything that blends into it.
#define OFFROAD_GROUND_GRAIN                                                                                 \
    "uniform sampler2D uGrain;\n"                                                                            \
    "float GroundGrain(vec3 world) {\n"                                                                      \
    "    float g = 0.65 * texture(uGrain, world.xz * 0.05).r + 0.35 * texture(uGrain, world.xz * 0.37).g;\n" \
    "    return 0.82 + 0.36 * g;\n"                                                                          \
    "}\n"                                                                                                    \
    "vec3 GroundNormal(vec3 meshNormal, mat3 normalMatrix, vec3 relief) {\n"                                 \
    "    vec3 tilt = normalMatrix * vec3(relief.x, 0.0, relief.z) / max(relief.y, 0.05);\n"                  \
    "    return normalize(normalize(meshNormal) + tilt);\n"                                                  \
    "}\n"

// OFFROAD_GROUND_LOOK (after OFFROAD_GROUND_GRAIN): the firm ground's colour at a world point with
// that upward normal. Three detail textures, each tiled every 2.4 m and, faintly, every 23 m so no
// repeat shows: the
// flat ground's, tinted by `flatTint`, the slopes' (from about 20° up, fully past 33°) and the high
// ground's (from uHighFrom metres, not on steep faces), the borders made ragged by the grain.
// Without detail textures the ground is its flat tint with the grain.
#define OFFROAD_GROUND_LOOK                                                                              \
    "uniform float uHasDetail;\n"                                                                        \
    "uniform sampler2D uDetailFlat;\n"                                                                   \
    "uniform sampler2D uDetailSlope;\n"                                                                  \
    "uniform sampler2D uDetailHigh;\n"                                                                   \
    "uniform vec3 uSlopeColour;\n"                                                                       \
    "uniform vec3 uHighColour;\n"                                                                        \
    "uniform float uHighFrom;\n"                                                                         \
    "uniform float uHighBand;\n"                                                                         \
    "vec3 Detail(sampler2D t, vec2 xz) {\n"                                                              \
    "    vec3 broad = mix(vec3(1.0), 2.0 * texture(t, xz * 0.043 + 0.37).rgb, 0.45);\n"                  \
    "    return 2.0 * texture(t, xz * 0.41).rgb * broad;\n"                                              \
    "}\n"                                                                                                \
    "vec3 GroundAlbedo(vec3 world, vec3 n, vec3 flatTint) {\n"                                           \
    "    float grain = GroundGrain(world);\n"                                                            \
    "    if (uHasDetail < 0.5) return flatTint * grain;\n"                                               \
    "    float ragged = texture(uGrain, world.xz * 0.013).r - 0.5;\n"                                    \
    "    float steep = smoothstep(0.06, 0.16, 1.0 - clamp(normalize(n).y, 0.0, 1.0) + 0.05 * ragged);\n" \
    "    float high = uHighBand > 0.0 ? smoothstep(uHighFrom - uHighBand, uHighFrom + uHighBand,\n"      \
    "                                              world.y + 2.0 * uHighBand * ragged) : 0.0;\n"         \
    "    vec3 c = flatTint * Detail(uDetailFlat, world.xz);\n"                                           \
    "    c = mix(c, uHighColour * Detail(uDetailHigh, world.xz), high * (1.0 - steep));\n"               \
    "    c = mix(c, uSlopeColour * Detail(uDetailSlope, world.xz), steep);\n"                            \
    "    return c * grain;\n"                                                                            \
    "}\n"
