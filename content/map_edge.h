#pragma once

#include "content/terrain.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace content {

/// Four walls standing just outside the terrain's edges, from under its lowest ground to well
/// over its highest: the vehicle cannot leave the map. They catch bodies, not rays (wheels,
/// camera and guide see through them). Returns their parent ("MapEdge").
engine::GameObject* AddMapEdge(engine::Scene& scene, const Terrain& terrain);

}  // namespace content
