#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "content/level_layout.h"
#include "content/terrain.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace content {

/// How the firm terrain is made.
struct TerrainSettings {
    /// Canvas side of the firm ground (a _frw_CanvasQuality value; 4 = 2048 pixels).
    int canvasQuality = 4;
    /// Seconds between two canvas repair draws and the share of the way each goes: tracks fade over
    /// a minute or two; a repair draw visits every canvas tile marked since it was last found clean,
    /// so they are spaced out.
    float repairInterval = 8.0f;
    float repairStep = 0.15f;
};

/// The firm terrain: one mesh from the heights (texture coordinates over the whole map), the
/// "Furrow/Ground" material with its canvas as "_DispTex", canvas repair on, and a mesh collider
/// from the same mesh. Returns its object ("Terrain").
engine::GameObject* AddTerrain(engine::Scene& scene, const Terrain& terrain, const glm::vec3& colour,
                               const TerrainSettings& settings = {});

/// Canvas pixels per metre of the firm ground's canvas over this terrain (the sparser axis).
float GroundCanvasPixelsPerMetre(const Terrain& terrain, const TerrainSettings& settings = {});

/// An obstacle of the layout: a simple mesh drawn with the "Standard" material and a collider of
/// its shape (rock: a rough boulder over a buried dome; log: a capsule lying along its length;
/// tree: a trunk capsule under a crown; fence: posts and rails in a thin box). Returns its object.
engine::GameObject* AddObstacle(engine::Scene& scene, const ObstacleLayout& obstacle);

/// A soft-ground patch of the layout under `parent`: a vertex-mode patch whose vertices follow the
/// terrain a little above it, on the soft-ground layer, with ruts, easing, repair and its worker
/// thread, and a mud spray at its far edge that marks the firm ground around it. The patch keeps
/// the terrain to follow it when it wakes. Returns the patch, or null (logged) without a terrain.
engine::GameObject* AddSoftGround(engine::Scene& scene, engine::GameObject* parent,
                                  const SoftGroundLayout& patch, std::shared_ptr<const Terrain> terrain,
                                  const glm::vec3& heading);

}  // namespace content
