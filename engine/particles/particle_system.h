#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "engine/particles/particle.h"
#include "engine/particles/particle_collision_event.h"
#include "engine/particles/particle_system_settings.h"
#include "engine/scene/component.h"

namespace engine {

class GameObject;

/// A small particle system in world space: particles are born at the object (rate over time and
/// bursts, over cycles of `settings.duration`), fly with their start speed under a share of the
/// physics gravity, die when their lifetime runs out, and, with collisions on, bounce off the
/// physics world. After every step that had hits, each object hit has OnParticleCollision called
/// on its behaviours with the system's object, and the system's object on its behaviours with the
/// object hit (disabled behaviours included, as for physics contacts; a handler checks
/// IsEnabled). Inside those handlers, and until the next step, GetCollisionEvents reports the hits.
/// The system steps in its Update with the frame time (nothing moves while the game is paused).
/// Copying the component copies its settings only: a copy starts without particles.
class ParticleSystem : public Behaviour {
public:
    ParticleSystemSettings settings;

    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& other) : Behaviour(other), settings(other.settings) {}

    /// Starts emitting (a stopped system begins a new cycle). Live particles are kept.
    void Play();
    /// Stops emitting; live particles fly on until they die unless `clearParticles`.
    void Stop(bool clearParticles = false);
    /// Removes every live particle.
    void Clear();
    /// True while emitting.
    bool IsPlaying() const { return mEmitting; }
    /// Emitting, or particles still alive.
    bool IsAlive() const { return mEmitting || !mParticles.empty(); }
    /// Seconds into the current cycle.
    float CycleTime() const { return mCycleTime; }

    /// Makes `count` particles now (within settings.maxParticles), whether playing or not.
    void Emit(int count);
    /// Advances the system by `dt` seconds: ages and moves the particles, collides them, emits
    /// new ones, then sends the collision handlers. A step of 0 or less does nothing.
    void Simulate(float dt);

    const std::vector<Particle>& Particles() const { return mParticles; }
    int ParticleCount() const { return static_cast<int>(mParticles.size()); }

    /// Hits of the last step on colliders of `other` (in the order they happened) into `out`,
    /// replacing its content; returns their count.
    int GetCollisionEvents(const GameObject& other, std::vector<ParticleCollisionEvent>& out) const;
    /// Every hit of the last step.
    const std::vector<ParticleCollisionEvent>& CollisionEvents() const { return mEvents; }

    void OnEnable() override;
    void Update() override;

private:
    void SpawnOne();
    void EmitOver(float from, float to, float seconds);
    void StepParticles(float dt);
    void SendCollisionMessages();
    float Random01();

    std::vector<Particle> mParticles;
    std::vector<ParticleCollisionEvent> mEvents;
    std::mt19937 mRandom;
    bool mSeeded = false;
    bool mEmitting = false;
    bool mAutoPlayed = false;
    float mCycleTime = 0.0f;
    float mRateCarry = 0.0f;
};

}  // namespace engine
