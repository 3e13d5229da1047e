#pragma once

#include <glm/glm.hpp>

namespace engine {

/// One live particle of a ParticleSystem, in world space.
struct Particle {
    glm::vec3 position{0.0f};
    /// World units per second.
    glm::vec3 velocity{0.0f};
    /// Seconds left; the particle dies when this reaches 0.
    float remainingLifetime = 0.0f;
    /// Seconds it was given at birth (collision lifetime loss is a share of this).
    float startLifetime = 0.0f;
    /// Diameter in world units.
    float size = 1.0f;
};

}  // namespace engine
