#pragma once

#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/particles/particle_collision_event.h"
#include "engine/scene/component.h"
#include "game/ground/furrow_track.h"

namespace engine {
class Material;
class Texture;
}  // namespace engine

namespace game {

/// Turns the hits of the particle system on its object into tracks. At every particle collision
/// it takes the system's hits on the object hit and, for each, either stamps TrackGraphic on the
/// texture-mode surface straight below the hit (a Furrow_Object on the object that ray hits), or,
/// with CustomTrack and a TrackTemplate, places a copy of the template's object half a unit above
/// the hit for TrackLifeTime seconds, whose own emitter does the stamping.
class Furrow_Particles : public engine::Behaviour {
public:
    /// Place emitter copies instead of stamping (needs TrackTemplate).
    bool CustomTrack = false;
    /// Emitter whose whole object is copied at each hit.
    engine::Ref<Furrow_Track> TrackTemplate;
    /// Stamp size, canvas pixels.
    float TrackSize = 30.0f;
    std::shared_ptr<engine::Texture> TrackGraphic;
    /// Brush of the stamp; absent = a plain draw.
    std::shared_ptr<engine::Material> AdditionalBrush;
    /// Seconds each emitter copy lives.
    float TrackLifeTime = 1.0f;

    void OnParticleCollision(engine::GameObject& other) override;

    /// The hits of the latest collision call.
    const std::vector<engine::ParticleCollisionEvent>& collisionEvents() const { return mCollisionEvents; }

private:
    void StampBelow(const glm::vec3& point);

    std::vector<engine::ParticleCollisionEvent> mCollisionEvents;
};

}  // namespace game
