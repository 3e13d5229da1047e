#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "content/terrain.h"
#include "engine/core/ref.h"
#include "engine/physics/raycast_query.h"
#include "engine/scene/component.h"

namespace engine {
class GameObject;
class Mesh;
class Scene;
}  // namespace engine

namespace game {
class Furrow_Object;
}

namespace content {

/// Physics layer of the fine print tiles: the engine's query-only layer, which no ordinary ray and
/// no collision sees; only the wheels' tread layers name it.
inline constexpr int kFinePrintLayer = engine::kQueryOnlyLayer;
inline constexpr uint32_t kFinePrintLayers = engine::kQueryOnlyLayers;

/// The pool of fine print tiles around the vehicle.
struct FinePrintSettings {
    /// Tiles along each side of the square pool; the vehicle's tile is the middle one (odd counts).
    int tilesPerSide = 3;
    /// Side of a tile, metres; rounded up to whole terrain cells, so a tile lies on the terrain's
    /// own triangles.
    float tileSide = 16.0f;
    /// Canvas side of a tile (a _frw_CanvasQuality value; 2 = 512 pixels).
    int canvasQuality = 2;
    /// Colour of the ground the prints are pressed into ("_Color" of the decal).
    glm::vec3 colour{0.55f, 0.47f, 0.36f};

    /// Canvas pixels per metre of a tile of exactly tileSide.
    float PixelsPerMetre() const;
    /// The pool at the current quality level: at the lowest of several levels each tile's canvas
    /// is 256² (prints at half the density, a quarter of the memory), above it 512².
    static FinePrintSettings ForQuality();
};

/// A square of tiles of fine canvas lying on the terrain around the current vehicle, so a tyre
/// print close to the camera is as wide as the tyre and shows its tread. Each tile is a
/// texture-mode ground object (the "Furrow/Ground Decal" material over the terrain, a mesh collider
/// on the fine print layer) made of the terrain's own vertices and triangles. When the vehicle's
/// tile changes, the tiles that fell out of the square around it move to the places that came in:
/// their mesh and collider follow the terrain there and their canvas is cleared, so prints left on
/// them vanish (the firm ground's coarse canvas keeps the broad track). The tiles do not repair.
class FinePrintPool : public engine::Behaviour {
public:
    FinePrintSettings settings;

    /// Builds the tiles as children of this object (call it once, while building the scene),
    /// placed around `around`.
    void Build(std::shared_ptr<const Terrain> terrain, const glm::vec3& around);
    /// Places the pool around a world point now.
    void Follow(const glm::vec3& point);

    /// Tiles of the pool (children of the pool's object).
    const std::vector<engine::Ref<engine::GameObject>>& Tiles() const { return mTiles; }
    /// Terrain cell (x, z) of each tile's corner of least x and z, in the order of Tiles().
    const std::vector<glm::ivec2>& TileCells() const { return mCells; }
    /// Terrain cells along a tile's side.
    int CellsPerTile() const { return mCellsPerTile; }
    /// Tiles moved to a new place so far.
    int Recycled() const { return mRecycled; }

    /// Records the tiles' new canvases clean, before the first frame's updates can stamp them.
    void Start() override;
    /// Follows the current vehicle.
    void LateUpdate() override;

private:
    /// The tile (in tile steps) of a world point, kept where the whole pool fits on the map.
    glm::ivec2 CentreTileOf(const glm::vec3& point) const;
    void Place(std::size_t tile, const glm::ivec2& cell);
    /// Clears the tile's canvas unless it is untouched since its last clear, and records it clean.
    void Clean(std::size_t tile);

    std::shared_ptr<const Terrain> mTerrain;
    std::vector<engine::Ref<engine::GameObject>> mTiles;
    std::vector<engine::Ref<game::Furrow_Object>> mSurfaces;
    std::vector<std::shared_ptr<engine::Mesh>> mMeshes;
    std::vector<glm::ivec2> mCells;
    /// Canvas version each tile had when it was last cleared (an untouched canvas needs no clear).
    std::vector<std::uint64_t> mClearVersions;
    glm::ivec2 mCentre{0};
    bool mPlaced = false;
    int mCellsPerTile = 1;
    int mRecycled = 0;
};

/// Adds the fine print pool of a level scene ("FinePrint"), its tiles placed around `around`.
/// Returns the pool, or null (logged) without a terrain.
FinePrintPool* AddFinePrintPool(engine::Scene& scene, std::shared_ptr<const Terrain> terrain,
                                const glm::vec3& around, const FinePrintSettings& settings = {});

}  // namespace content
