#pragma once

#include "platform/gpu/gl_program.h"

namespace platform::gpu {

/// The lighting preamble's uniforms, shared by every lit program.
struct LightingUniforms {
    GLint sunDirection = -1;
    GLint sunColour = -1;
    GLint skyAmbient = -1;
    GLint groundAmbient = -1;
    GLint cameraPosition = -1;
    GLint fogColour = -1;
    GLint fogDensity = -1;
    GLint lightViewProjection = -1;
    GLint shadowOn = -1;
    GLint shadowMap = -1;
    void Resolve(const GlProgram& program);
};

/// The firm ground's look (OFFROAD_GROUND_LOOK), in every program that shades like the ground.
struct GroundLookUniforms {
    GLint hasDetail = -1;
    GLint detail[3] = {-1, -1, -1};
    GLint slopeColour = -1;
    GLint highColour = -1;
    GLint highFrom = -1;
    GLint highBand = -1;
    void Resolve(const GlProgram& program);
};

/// "Standard": lit, instanced meshes.
struct StandardUniforms {
    LightingUniforms light;
    GLint viewProjection = -1;
    GLint mainTex = -1;
    GLint hasMainTex = -1;
    GLint colour = -1;
    void Resolve(const GlProgram& program);
};

/// "Furrow/Ground" and its decal, which share the ground's vertex shader.
struct GroundUniforms {
    LightingUniforms light;
    GLint viewProjection = -1;
    GLint model = -1;
    GLint normalMatrix = -1;
    GLint mainTex = -1;
    GLint hasMainTex = -1;
    GLint dispTex = -1;
    GLint hasDisp = -1;
    GLint dispTexel = -1;
    GLint grain = -1;
    GLint colour = -1;
    GLint trackDepth = -1;
    GLint trackDarkening = -1;
    GLint planeSize = -1;
    GLint gridMode = -1;
    GLint gridScale = -1;
    GLint gridCentre = -1;
    GLint planeBounds = -1;
    GLint planeHeight = -1;
    GLint softAreas = -1;
    GLint softAreaCount = -1;
    GroundLookUniforms look;
    void Resolve(const GlProgram& program);
};

/// "Furrow/Soft Ground".
struct SoftGroundUniforms {
    LightingUniforms light;
    GLint viewProjection = -1;
    GLint model = -1;
    GLint grain = -1;
    GLint colour = -1;
    GLint groundColour = -1;
    GLint area = -1;
    GLint trackDepth = -1;
    GLint wetness = -1;
    GroundLookUniforms look;
    void Resolve(const GlProgram& program);
};

/// The sun's depth pass.
struct ShadowUniforms {
    GLint lightViewProjection = -1;
    void Resolve(const GlProgram& program);
};

/// Camera-facing particle sprites.
struct ParticleUniforms {
    GLint viewProjection = -1;
    GLint cameraRight = -1;
    GLint cameraUp = -1;
    GLint cameraPosition = -1;
    GLint fogColour = -1;
    GLint fogDensity = -1;
    void Resolve(const GlProgram& program);
};

/// The sky gradient behind everything.
struct SkyUniforms {
    GLint inverseViewProjection = -1;
    GLint cameraPosition = -1;
    GLint sunDirection = -1;
    GLint zenithColour = -1;
    GLint horizonColour = -1;
    GLint fogColour = -1;
    void Resolve(const GlProgram& program);
};

/// A program with its uniform locations, looked up once when it is built.
template <class Uniforms>
struct Program {
    GlProgram gl;
    Uniforms u;
    bool Build(std::string_view name, std::string_view vertex, std::string_view fragment, GlFlavour flavour) {
        if (!gl.Build(name, vertex, fragment, flavour)) {
            return false;
        }
        u.Resolve(gl);
        return true;
    }
};

/// Every program the scene is drawn with.
struct ScenePrograms {
    Program<StandardUniforms> standard;
    Program<GroundUniforms> ground;
    Program<GroundUniforms> groundDecal;
    Program<SoftGroundUniforms> softGround;
    Program<ShadowUniforms> shadow;
    Program<ParticleUniforms> particle;
    Program<SkyUniforms> sky;

    /// Compiles them all; false (logged by the program that failed) when one does not build.
    bool Build(GlFlavour flavour);
    void Release();
};

}  // namespace platform::gpu
