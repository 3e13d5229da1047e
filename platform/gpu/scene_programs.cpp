/*
 * Binds each scene shader program to the uniform locations its passes set, and builds or frees the
 * whole set together. Building a program links it first and then runs the Resolve of its uniform
 * struct, which looks up every location by its GLSL name. The lit structs hand the shared names on
 * to nested lighting and ground look structs. Nothing is looked up while drawing, so the stored
 * locations hold until the next build.
 */
#include "platform/gpu/scene_programs.h"

#include "platform/gpu/decal_shader_sources.h"
#include "platform/gpu/shader_sources.h"

namespace platform::gpu {

// The strings must match the GLSL spelling exactly. The fields start at -1, a location for which
// GL silently ignores writes, so a mistyped name tends to show as a wrong picture and not as an
// error.
void LightingUniforms::Resolve(const GlProgram& p) {
    sunDirection = p.Uniform("uSunDirection");
    sunColour = p.Uniform("uSunColour");
    skyAmbient = p.Uniform("uSkyAmbient");
    groundAmbient = p.Uniform("uGroundAmbient");
    cameraPosition = p.Uniform("uCameraPosition");
    fogColour = p.Uniform("uFogColour");
    fogDensity = p.Uniform("uFogDensity");
    lightViewProjection = p.Uniform("uLightViewProjection");
    shadowOn = p.Uniform("uShadowOn");
    shadowMap = p.Uniform("uShadowMap");
}

void GroundLookUniforms::Resolve(const GlProgram& p) {
    hasDetail = p.Uniform("uHasDetail");
    // The index is the contract with whoever binds the detail textures: 0 is flat, 1 slope, 2
    // high.
    detail[0] = p.Uniform("uDetailFlat");
    detail[1] = p.Uniform("uDetailSlope");
    detail[2] = p.Uniform("uDetailHigh");
    slopeColour = p.Uniform("uSlopeColour");
    highColour = p.Uniform("uHighColour");
    highFrom = p.Uniform("uHighFrom");
    highBand = p.Uniform("uHighBand");
}

void StandardUniforms::Resolve(const GlProgram& p) {
    light.Resolve(p);
    viewProjection = p.Uniform("uViewProjection");
    mainTex = p.Uniform("uMainTex");
    hasMainTex = p.Uniform("uHasMainTex");
    colour = p.Uniform("uColor");
}

// Runs once for the ground and once for its decal, which link different fragment shaders.
// Locations belong to one linked program, so those found for the ground must not be used while the
// decal program is bound.
void GroundUniforms::Resolve(const GlProgram& p) {
    light.Resolve(p);
    viewProjection = p.Uniform("uViewProjection");
    model = p.Uniform("uModel");
    normalMatrix = p.Uniform("uNormalMatrix");
    mainTex = p.Uniform("uMainTex");
    hasMainTex = p.Uniform("uHasMainTex");
    dispTex = p.Uniform("uDispTex");
    hasDisp = p.Uniform("uHasDisp");
    dispTexel = p.Uniform("uDispTexel");
    grain = p.Uniform("uGrain");
    colour = p.Uniform("uColor");
    trackDepth = p.Uniform("uTrackDepth");
    trackDarkening = p.Uniform("uTrackDarkening");
    planeSize = p.Uniform("uPlaneSize");
    gridMode = p.Uniform("uGridMode");
    gridScale = p.Uniform("uGridScale");
    gridCentre = p.Uniform("uGridCentre");
    planeBounds = p.Uniform("uPlaneBounds");
    planeHeight = p.Uniform("uPlaneHeight");
    softAreas = p.Uniform("uSoftAreas");
    softAreaCount = p.Uniform("uSoftAreaCount");
    look.Resolve(p);
}

void SoftGroundUniforms::Resolve(const GlProgram& p) {
    light.Resolve(p);
    viewProjection = p.Uniform("uViewProjection");
    model = p.Uniform("uModel");
    grain = p.Uniform("uGrain");
    colour = p.Uniform("uColor");
    groundColour = p.Uniform("uGroundColour");
    area = p.Uniform("uArea");
    trackDepth = p.Uniform("uTrackDepth");
    wetness = p.Uniform("uWetness");
    look.Resolve(p);
}

// LightingUniforms looks up this same name, but in other programs, so the depth program needs its
// own location.
void ShadowUniforms::Resolve(const GlProgram& p) {
    lightViewProjection = p.Uniform("uLightViewProjection");
}

void ParticleUniforms::Resolve(const GlProgram& p) {
    viewProjection = p.Uniform("uViewProjection");
    cameraRight = p.Uniform("uCameraRight");
    cameraUp = p.Uniform("uCameraUp");
    cameraPosition = p.Uniform("uCameraPosition");
    fogColour = p.Uniform("uFogColour");
    fogDensity = p.Uniform("uFogDensity");
}

void SkyUniforms::Resolve(const GlProgram& p) {
    inverseViewProjection = p.Uniform("uInverseViewProjection");
    cameraPosition = p.Uniform("uCameraPosition");
    sunDirection = p.Uniform("uSunDirection");
    zenithColour = p.Uniform("uZenithColour");
    horizonColour = p.Uniform("uHorizonColour");
    fogColour = p.Uniform("uFogColour");
}

// The && chain stops at the first failure: if the sky does not build, the decal and soft ground
// are never tried, while the four programs before it stay built until Release.
bool ScenePrograms::Build(GlFlavour flavour) {
    namespace src = shader_sources;
    return standard.Build("Standard", src::kStandardVertex, src::kStandardFragment, flavour) &&
           ground.Build("Furrow/Ground", src::kGroundVertex, src::kGroundFragment, flavour) &&
           shadow.Build("shadow", src::kShadowVertex, src::kShadowFragment, flavour) &&
           particle.Build("particles", src::kParticleVertex, src::kParticleFragment, flavour) &&
           sky.Build("sky", src::kSkyVertex, src::kSkyFragment, flavour) &&
           groundDecal.Build("Furrow/Ground Decal", src::kGroundVertex, src::kGroundDecalFragment, flavour) &&
           softGround.Build("Furrow/Soft Ground", src::kSoftGroundVertex, src::kSoftGroundFragment, flavour);
}

// Frees only the GL programs. The locations in each u keep their old numbers, so nothing may draw
// with them until Build has run again.
void ScenePrograms::Release() {
    standard.gl.Release();
    ground.gl.Release();
    groundDecal.gl.Release();
    softGround.gl.Release();
    shadow.gl.Release();
    particle.gl.Release();
    sky.gl.Release();
}

}  // namespace platform::gpu
