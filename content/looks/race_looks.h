#pragma once

#include <glm/glm.hpp>

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace content::looks {

/// The looks of what a race shows besides the vehicles, each added as child objects of the object
/// it dresses (no colliders: the objects' own triggers stay what counts).

/// A checkpoint gate across the trigger box of `size`, facing `heading` (a horizontal direction of
/// travel): two striped posts and a banner that pulses, since the only shown checkpoint is the
/// current one; the finish gate is chequered.
void DressCheckpoint(engine::Scene& scene, engine::GameObject& checkpoint, const glm::vec3& size,
                     const glm::vec3& heading, bool finish);
/// A spinning gold coin.
void DressCoin(engine::Scene& scene, engine::GameObject& coin);
/// A spinning violet token, apart from the coins at a glance.
void DressAdToken(engine::Scene& scene, engine::GameObject& token);
/// The guide arrow: it points along its object's forward axis (the route turns it to the current
/// checkpoint).
void DressGuideArrow(engine::Scene& scene, engine::GameObject& arrow);
/// The puddle's water on the ground at its base, `size` the trigger's full size.
void DressPuddle(engine::Scene& scene, engine::GameObject& puddle, const glm::vec3& size);
/// The churned mound the mud spray throws from (upright whatever the spray's own turn).
void DressMudSpray(engine::Scene& scene, engine::GameObject& spray);
/// The garage's turntable and floor under the vehicle models, the ground at rest under `root`.
void AddTurntable(engine::Scene& scene, engine::GameObject* root);

}  // namespace content::looks
