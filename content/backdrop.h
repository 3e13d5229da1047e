#pragma once

#include <memory>

#include "content/terrain.h"

namespace engine {
class GameObject;
class Material;
class Scene;
}  // namespace engine

namespace content {

/// The land beyond the map, so its edge meets country instead of a drop into the haze.
struct BackdropSettings {
    /// How far the land runs out past the map's edge, metres.
    float reach = 1400.0f;
    /// Height of the far hills over the map's highest ground, at their tallest, metres.
    float hillHeight = 140.0f;
    /// Seed of the hills' shape.
    unsigned seed = 11;
};

/// A ring of land around the terrain drawn with `material` (the terrain's own, so it shades alike):
/// it starts on the terrain's edge samples, so no seam opens, and rises into hills further out. No
/// collider: the map's walls keep vehicles inside. Returns its object ("Backdrop").
engine::GameObject* AddBackdrop(engine::Scene& scene, const Terrain& terrain,
                                std::shared_ptr<engine::Material> material,
                                const BackdropSettings& settings = {});

}  // namespace content
