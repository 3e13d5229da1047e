/*
 * Emits particles, moves them, bounces them off colliders and tells the objects involved. Update
 * hands the frame time to Simulate, which steps the particles already alive, then walks the
 * emission cycle, and last sends the collision messages; a particle born in one step therefore
 * first moves in the next. mCycleTime and mRateCarry carry the emission progress from step to
 * step. mEvents keeps the hits of the latest step that ran, and both the messages and
 * GetCollisionEvents read it.
 */
#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"

namespace engine {

namespace {

// A bounced particle is put this far off the surface so its next ray does not start on it.
constexpr float kSurfaceGap = 1e-3f;
// A step longer than this many cycles emits only the last ones (a paused-then-huge frame).
constexpr int kMaxCyclesPerStep = 64;

}  // namespace

void ParticleSystem::Play() {
    // Only a start from rest rewinds the cycle; calling Play while emitting does not repeat bursts
    // already fired.
    if (!mEmitting) {
        mCycleTime = 0.0f;
        mRateCarry = 0.0f;
    }
    mEmitting = true;
}

// Unless they are cleared, living particles go on moving and ageing in Simulate after emission
// stops.
void ParticleSystem::Stop(bool clearParticles) {
    mEmitting = false;
    if (clearParticles)
        Clear();
}

void ParticleSystem::Clear() {
    mParticles.clear();
}

void ParticleSystem::OnEnable() {
    // mAutoPlayed limits this to the first enabling, so a system that was stopped does not restart
    // when it is enabled again.
    if (settings.playOnAwake && !mAutoPlayed) {
        mAutoPlayed = true;
        Play();
    }
}

void ParticleSystem::Update() {
    Simulate(Time::DeltaTime());
}

float ParticleSystem::Random01() {
    // Seeding waits for the first draw, so a randomSeed set before then counts and a later change
    // does not. A seed of 0 takes one from random_device, so runs differ.
    if (!mSeeded) {
        uint32_t seed = settings.randomSeed;
        if (seed == 0)
            seed = std::random_device{}();
        mRandom.seed(seed);
        mSeeded = true;
    }
    // 24 bits give every float in [0, 1) the same chance, independent of the library's distributions.
    return static_cast<float>(mRandom() >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::SpawnOne() {
    const Transform* t = GetTransform();
    const glm::quat rotation = t->Rotation();
    const float phi = Random01() * glm::two_pi<float>();
    float cosTheta = 1.0f;
    if (settings.shape.kind == ParticleShapeSettings::Kind::Sphere) {
        // An even spread of the cosine, not of the angle, covers the sphere evenly; even angles
        // would crowd the poles.
        cosTheta = 1.0f - 2.0f * Random01();
    } else {
        const float angle = glm::radians(std::clamp(settings.shape.angle, 0.0f, 90.0f));
        // The same rule for a cap: at 60 degrees the cosine lies between 0.5 and 1, and at 0 it
        // stays 1, so each particle flies straight forward.
        cosTheta = 1.0f - Random01() * (1.0f - std::cos(angle));
    }
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    // Directions are drawn around local +z, so the cone opens along the object's forward axis.
    const glm::vec3 localDir{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
    const glm::vec3 direction = rotation * localDir;

    glm::vec3 offset{0.0f};
    if (settings.shape.radius > 0.0f) {
        // The square root spreads the points evenly over the disc: a quarter of its area lies
        // within half the radius, and a draw of 0.25 gives just that half.
        const float r = settings.shape.radius * std::sqrt(Random01());
        const float a = Random01() * glm::two_pi<float>();
        offset = rotation * glm::vec3{r * std::cos(a), r * std::sin(a), 0.0f};
    }

    Particle p;
    p.position = t->Position() + offset;
    p.velocity = direction * settings.startSpeed;
    p.startLifetime = settings.startLifetime;
    p.remainingLifetime = settings.startLifetime;
    p.size = settings.startSize;
    mParticles.push_back(p);
}

void ParticleSystem::Emit(int count) {
    // With maxParticles at 100 and 95 counted, Emit(10) spawns 5; the other 5 are dropped, not
    // queued.
    const int room = std::max(0, settings.maxParticles - ParticleCount());
    const int n = std::min(count, room);
    // Written as a negation so that a NaN lifetime is refused too.
    if (n <= 0 || !(settings.startLifetime > 0.0f))
        return;
    mParticles.reserve(mParticles.size() + n);
    for (int i = 0; i < n; ++i)
        SpawnOne();
}

void ParticleSystem::EmitOver(float from, float to, float seconds) {
    const ParticleEmissionSettings& emission = settings.emission;
    if (!emission.enabled)
        return;
    int count = 0;
    if (emission.rateOverTime > 0.0f) {
        // The fraction is kept for later steps: at 10 per second and 0.25 s, the sum 2.5 emits 2
        // and leaves 0.5, and the next step reaches 3 and emits 3.
        mRateCarry += emission.rateOverTime * seconds;
        const float whole = std::floor(mRateCarry);
        mRateCarry -= whole;
        count += static_cast<int>(whole);
    }
    for (const ParticleBurst& burst : emission.bursts) {
        // The range is half-open, so a burst on the border of two steps fires in the later one
        // alone.
        if (burst.time >= from && burst.time < to)
            count += std::max(0, burst.count);
    }
    Emit(count);
}

void ParticleSystem::StepParticles(float dt) {
    const ParticleCollisionSettings& collision = settings.collision;
    PhysicsWorld* world = collision.enabled ? Physics::ActiveWorld() : nullptr;
    const glm::vec3 gravity = Physics::Gravity() * settings.gravityModifier;

    RaycastQuery query;
    query.layerMask = collision.collidesWith;
    query.triggers = QueryTriggerInteraction::Ignore;

    for (Particle& p : mParticles) {
        p.remainingLifetime -= dt;
        // The dead are skipped here and erased after the loop, since erasing inside it would
        // invalidate the iteration.
        if (p.remainingLifetime <= 0.0f)
            continue;
        p.velocity += gravity * dt;
        const glm::vec3 move = p.velocity * dt;
        const float distance = glm::length(move);
        const float radius = std::max(0.0f, p.size * 0.5f * collision.radiusScale);
        RaycastHit hit;
        if (world && distance > 0.0f) {
            // The ray reaches past the move by the radius, so that in a head-on hit the particle's
            // edge meets the surface, not its centre. At speed 10, a step of 0.1 and radius 0.5 it
            // is 1.5 long.
            query.maxDistance = distance + radius;
            if (world->Raycast(p.position, move / distance, hit, query) && hit.collider) {
                ParticleCollisionEvent event;
                event.intersection = hit.point;
                event.normal = hit.normal;
                event.velocity = p.velocity;
                event.colliderComponent = hit.collider;
                mEvents.push_back(event);

                const glm::vec3 normalPart = glm::dot(p.velocity, hit.normal) * hit.normal;
                const glm::vec3 tangentPart = p.velocity - normalPart;
                // Velocity (3, -4, 0) on a floor with normal (0, 1, 0), bounce 0.5 and dampen 0.1
                // turns into (3, 2, 0) and then (2.7, 1.8, 0).
                p.velocity = (tangentPart - normalPart * collision.bounce) * (1.0f - collision.dampen);
                p.position = hit.point + hit.normal * (radius + kSurfaceGap);
                p.remainingLifetime -= collision.lifetimeLoss * p.startLifetime;
                if (glm::length(p.velocity) < collision.minKillSpeed)
                    p.remainingLifetime = 0.0f;
                // The rest of this step's movement is given up, so a particle records at most one
                // hit per step.
                continue;
            }
        }
        p.position += move;
    }
    std::erase_if(mParticles, [](const Particle& p) { return p.remainingLifetime <= 0.0f; });
}

void ParticleSystem::Simulate(float dt) {
    // A zero or NaN step returns before the events are cleared, so those of the last real step
    // stay readable.
    if (!(dt > 0.0f))
        return;
    mEvents.clear();
    StepParticles(dt);

    // Emission runs through the cycles the step covers, so bursts fire once per cycle.
    const float duration = std::max(settings.duration, 1e-3f);
    // Only emission is capped, which bounds the loop below; the particles above have moved by the
    // full dt. With a duration of 0.5 a step of 100 seconds emits for 32.
    float remaining = dt;
    if (remaining > duration * kMaxCyclesPerStep)
        remaining = duration * kMaxCyclesPerStep;
    while (mEmitting && remaining > 0.0f) {
        // No pass crosses the end of a cycle. In a looping system with duration 1, cycle time 0.75
        // and 0.5 remaining, the passes cover 0.75 to 1 and then 0 to 0.25.
        const float step = std::min(remaining, duration - mCycleTime);
        EmitOver(mCycleTime, mCycleTime + step, step);
        mCycleTime += step;
        remaining -= step;
        if (mCycleTime >= duration) {
            if (settings.looping) {
                mCycleTime = 0.0f;
            } else {
                mCycleTime = duration;
                mEmitting = false;
            }
        }
    }

    if (settings.collision.sendCollisionMessages && !mEvents.empty())
        SendCollisionMessages();
}

void ParticleSystem::SendCollisionMessages() {
    // One call per object hit, in the order of its first hit in this step.
    std::vector<Ref<GameObject>> hitObjects;
    // The objects are gathered before any handler runs, so no loop over mEvents is open while
    // handlers do their work.
    for (const ParticleCollisionEvent& e : mEvents) {
        GameObject* o = e.GetGameObject();
        if (!o)
            continue;
        const bool seen = std::any_of(hitObjects.begin(), hitObjects.end(),
                                      [o](const Ref<GameObject>& r) { return r.Get() == o; });
        if (!seen)
            hitObjects.emplace_back(o);
    }
    // Handlers may destroy either object, so both are held as Ref and resolved again before each
    // delivery.
    const Ref<GameObject> self(GetGameObject());
    auto deliver = [](GameObject* receiver, GameObject& argument) {
        if (!receiver || !receiver->ActiveInHierarchy())
            return;
        for (Behaviour* b : receiver->Behaviours()) {
            // An earlier handler in this loop may have destroyed this behaviour.
            if (b->IsAlive())
                b->OnParticleCollision(argument);
        }
    };
    for (const Ref<GameObject>& hitRef : hitObjects) {
        if (GameObject* other = hitRef.Get())
            deliver(self.Get(), *other);
        // Looked up again because the delivery to this system's own object may have destroyed the
        // other one.
        GameObject* other = hitRef.Get();
        GameObject* me = self.Get();
        if (other && me)
            deliver(other, *me);
    }
}

int ParticleSystem::GetCollisionEvents(const GameObject& other,
                                       std::vector<ParticleCollisionEvent>& out) const {
    out.clear();
    for (const ParticleCollisionEvent& e : mEvents) {
        // A hit whose collider has been destroyed yields null here and so matches no object.
        if (e.GetGameObject() == &other)
            out.push_back(e);
    }
    return static_cast<int>(out.size());
}

}  // namespace engine
