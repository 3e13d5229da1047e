/*
 * Encloses the terrain in four box colliders under one parent object. The boxes are laid out
 * around the origin, so they fit only a terrain centred there; their height comes from its lowest
 * and highest ground.
 */
#include "content/map_edge.h"

#include "engine/physics/box_collider.h"
#include "engine/physics/raycast_query.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace content {
namespace {

// Metres from a wall's inner face, which lies exactly on the terrain's edge, to its outer one.
constexpr float kThickness = 4.0f;
/// Metres the walls reach under the lowest ground and over the highest.
constexpr float kBelow = 20.0f;
constexpr float kAbove = 40.0f;

}  // namespace

engine::GameObject* AddMapEdge(engine::Scene& scene, const Terrain& terrain) {
    engine::GameObject* edge = scene.CreateObject("MapEdge");
    const glm::vec2 half = terrain.Size() * 0.5f;
    // With ground from -5 to 30 the walls start at -25 and are 95 high, so they are centred at
    // 22.5 and end at 70.
    const float bottom = terrain.MinHeight() - kBelow;
    const float height = terrain.MaxHeight() + kAbove - bottom;
    const float y = bottom + 0.5f * height;
    // Each wall runs past the corners by its thickness, so no gap is left there.
    const struct {
        const char* name;
        glm::vec3 centre;
        glm::vec3 size;
    } walls[] = {
        {"West", {-half.x - 0.5f * kThickness, y, 0.0f}, {kThickness, height, 2.0f * (half.y + kThickness)}},
        {"East", {half.x + 0.5f * kThickness, y, 0.0f}, {kThickness, height, 2.0f * (half.y + kThickness)}},
        {"South", {0.0f, y, -half.y - 0.5f * kThickness}, {2.0f * (half.x + kThickness), height, kThickness}},
        {"North", {0.0f, y, half.y + 0.5f * kThickness}, {2.0f * (half.x + kThickness), height, kThickness}},
    };
    for (const auto& wall : walls) {
        engine::GameObject* object = scene.CreateObject(std::string("MapEdge ") + wall.name, edge);
        object->SetLayer(engine::kIgnoreRaycastLayer);
        object->GetTransform()->SetPosition(wall.centre);
        object->AddComponent<engine::BoxCollider>()->SetSize(wall.size);
    }
    return edge;
}

}  // namespace content
