#pragma once

#include <glm/glm.hpp>

namespace platform::gpu {

/// The look of the world around the scene: sun, sky and fog.
struct SceneLightSettings {
    glm::vec3 towardSun = glm::vec3(-0.45f, 0.75f, -0.5f);  ///< normalised on use
    glm::vec3 sunColour{1.05f, 0.98f, 0.88f};
    glm::vec3 skyAmbient{0.42f, 0.48f, 0.58f};
    glm::vec3 groundAmbient{0.26f, 0.22f, 0.18f};
    glm::vec3 zenithColour{0.24f, 0.45f, 0.78f};
    glm::vec3 horizonColour{0.66f, 0.77f, 0.88f};
    glm::vec3 fogColour{0.70f, 0.76f, 0.82f};
    float fogDensity = 0.0035f;  ///< per metre
    /// Metres ahead of the camera where the fine ground grid and the shadow box are centred.
    float focusAhead = 10.0f;
    /// Half the side of the box the shadow map covers, metres.
    float shadowReach = 28.0f;
    /// Colour of particles whose object has no material.
    glm::vec3 particleColour{0.36f, 0.27f, 0.18f};
};

}  // namespace platform::gpu
