#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/raycast_query.h"

namespace engine {

/// A number of particles emitted at once, this many seconds into each cycle of the system.
struct ParticleBurst {
    float time = 0.0f;
    int count = 10;
};

/// How many particles are born.
struct ParticleEmissionSettings {
    bool enabled = true;
    /// Particles per second of scaled time, spread evenly (fractions carry over to later steps).
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
};

/// Where particles are born and which way they start.
struct ParticleShapeSettings {
    enum class Kind {
        Cone,    ///< directions within `angle` degrees of the object's forward axis
        Sphere,  ///< any direction
    };
    Kind kind = Kind::Cone;
    /// Half-angle of the cone, degrees (0 shoots straight along forward; clamped to 0..90).
    float angle = 25.0f;
    /// Birth points lie within this distance of the object's origin, across the start direction.
    float radius = 0.0f;
};

/// Particles against the physics world: each particle's path of a step is a ray cast, lengthened
/// by the particle's radius; a hit bounces the particle off the surface and is reported as an
/// event (see ParticleSystem::GetCollisionEvents).
struct ParticleCollisionSettings {
    bool enabled = false;
    /// Layers particles collide with.
    uint32_t collidesWith = kAllLayers;
    /// Share of the velocity along the normal kept, reversed, after a hit (0 sticks, 1 bounces fully).
    float bounce = 1.0f;
    /// Share of the speed lost at a hit, 0 to 1.
    float dampen = 0.0f;
    /// Share of the particle's start lifetime lost at a hit; 1 kills it at its first hit.
    float lifetimeLoss = 0.0f;
    /// Particles slower than this after a hit die.
    float minKillSpeed = 0.0f;
    /// Particle radius used for collisions = size / 2 × this.
    float radiusScale = 1.0f;
    /// Call OnParticleCollision on the behaviours of the system's object and of each object hit.
    bool sendCollisionMessages = true;
};

/// Settings of a ParticleSystem; every field is read afresh at each step.
struct ParticleSystemSettings {
    /// Seconds of one cycle of emission.
    float duration = 5.0f;
    /// Start a new cycle when one ends; off: emission stops after one cycle.
    bool looping = true;
    /// Start playing when the component is enabled in a running scene.
    bool playOnAwake = true;
    float startLifetime = 5.0f;
    /// World units per second along the start direction.
    float startSpeed = 5.0f;
    /// Diameter in world units.
    float startSize = 1.0f;
    /// Factor on the physics gravity (0: particles fly straight).
    float gravityModifier = 0.0f;
    /// Births beyond this many live particles are dropped.
    int maxParticles = 1000;
    /// Seed of the system's random stream; 0 draws a fresh seed for every system.
    uint32_t randomSeed = 0;
    ParticleEmissionSettings emission;
    ParticleShapeSettings shape;
    ParticleCollisionSettings collision;
};

}  // namespace engine
