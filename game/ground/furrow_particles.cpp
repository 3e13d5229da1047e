#include "game/ground/furrow_particles.h"

#include <limits>

#include "engine/log/log.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/physics.h"
#include "engine/scene/delayed_destroy.h"
#include "engine/scene/game_object.h"
#include "game/ground/furrow_object.h"
#include "game/ground/furrow_track.h"

namespace game {

namespace {

// Copies and stamp rays start this far above the particle's hit.
const glm::vec3 kAboveHit{0.0f, 0.5f, 0.0f};

}  // namespace

void Furrow_Particles::OnParticleCollision(engine::GameObject& other) {
    if (!IsEnabled())
        return;
    auto* system = GetGameObject()->GetComponent<engine::ParticleSystem>();
    if (!system) {
        engine::Log::Error("Furrow_Particles - there is no particle system on " + GetGameObject()->Name() +
                           ".");
        return;
    }
    if (system->GetCollisionEvents(other, mCollisionEvents) < 1)
        return;
    // A copy: placing emitter copies may run handlers that read this component's hits.
    const std::vector<engine::ParticleCollisionEvent> events = mCollisionEvents;
    for (const engine::ParticleCollisionEvent& e : events) {
        const glm::vec3 p = e.intersection;
        Furrow_Track* track = CustomTrack ? TrackTemplate.Get() : nullptr;
        if (!track) {
            StampBelow(p);
            continue;
        }
        engine::GameObject* copy =
            engine::Instantiate(track->GetGameObject(), p + kAboveHit, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        engine::DestroyAfter(copy, TrackLifeTime);
    }
}

void Furrow_Particles::StampBelow(const glm::vec3& point) {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(point + kAboveHit, {0.0f, -1.0f, 0.0f}, hit))
        return;
    engine::GameObject* hitObject = hit.GetGameObject();
    auto* surface = hitObject ? hitObject->GetComponent<Furrow_Object>() : nullptr;
    // A vertex-mode surface has no canvas: a texture stamp would only log and switch it off.
    if (!surface || !surface->frw_UseShaderType)
        return;
    surface->PUBLIC_SHADERtype_CreateTrack(hit.textureCoord, TrackSize, TrackGraphic, AdditionalBrush, 0.0f);
}

}  // namespace game
