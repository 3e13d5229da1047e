/*
 * Keeps a small square of finely printed ground tiles around the vehicle instead of covering the
 * whole terrain. Build makes the tiles once; Follow finds the tile under a point and, when that
 * changes, hands tiles that dropped out of the square to the places that came in. Place reshapes a
 * tile's mesh to its new ground and Clean wipes its old prints. The per-tile vectors run in
 * parallel, so one index names the same tile in all of them.
 */
#include "content/fine_print_pool.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/graphics/color.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/shader_registry.h"
#include "engine/log/log.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/quality_settings.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/ground/furrow_object.h"
#include "platform/vehicle/vehicle_package.h"

namespace content {
namespace {

// Marks a tile whose canvas has not yet been recorded clean. Clean then skips the texel clearing,
// since such a canvas is still zero.
constexpr std::uint64_t kNeverCleared = ~std::uint64_t{0};

}  // namespace

// Texels along a canvas side divided by the tile's side: 256 texels over 4 metres would give 64.
// The lower bound avoids a division by zero.
float FinePrintSettings::PixelsPerMetre() const {
    return static_cast<float>(
               game::Furrow_Object::CanvasSide(static_cast<game::_frw_CanvasQuality>(canvasQuality))) /
           std::max(tileSide, 1e-3f);
}

FinePrintSettings FinePrintSettings::ForQuality() {
    FinePrintSettings settings;
    // Only the lowest of several quality levels gets the small canvas; where there is a single
    // level, level 0 is not taken as low.
    if (engine::QualitySettings::Names().size() > 1 && engine::QualitySettings::GetQualityLevel() <= 0) {
        settings.canvasQuality = static_cast<int>(game::_frw_CanvasQuality::x256);
    }
    return settings;
}

// Works once: with no terrain, or when the tiles exist already, the call changes nothing.
void FinePrintPool::Build(std::shared_ptr<const Terrain> terrain, const glm::vec3& around) {
    if (!terrain || !mTiles.empty()) {
        return;
    }
    mTerrain = std::move(terrain);
    // Setting the lowest bit makes the count odd (4 becomes 5, 0 becomes 1), so there is a centre
    // tile with equally many on either side.
    settings.tilesPerSide = std::max(1, settings.tilesPerSide | 1);
    const glm::vec2 spacing = mTerrain->Spacing();
    // Rounds up to whole terrain cells. The small slack stops a quotient such as 8.00001 from
    // becoming 9 cells.
    mCellsPerTile = std::max(1, static_cast<int>(std::ceil(settings.tileSide / spacing.x - 1e-3f)));

    std::shared_ptr<engine::Material> decal = engine::Material::Create(engine::ShaderRegistry::kGroundDecal);
    if (!decal) {
        engine::Log::Error("Fine print - there is no decal shader; the ground shows only its broad tracks.");
        return;
    }
    decal->SetColor("_Color", engine::Color(settings.colour.x, settings.colour.y, settings.colour.z));

    // Texture coordinates run 0..1 over the tile, whatever its place: only the heights follow it.
    std::vector<glm::vec2> uvs;
    // Row by row with x fastest, one entry per vertex: 8 cells a side need 81. The order has to
    // match the vertices of MakeMesh.
    for (int z = 0; z <= mCellsPerTile; ++z) {
        for (int x = 0; x <= mCellsPerTile; ++x) {
            uvs.emplace_back(static_cast<float>(x) / mCellsPerTile, static_cast<float>(z) / mCellsPerTile);
        }
    }
    engine::Scene* scene = GetGameObject()->GetScene();
    const int count = settings.tilesPerSide * settings.tilesPerSide;
    for (int i = 0; i < count; ++i) {
        engine::GameObject* tile = scene->CreateObject("FinePrintTile" + std::to_string(i), GetGameObject());
        tile->SetLayer(kFinePrintLayer);
        // The map's first corner only lends the mesh its shape and triangles; the Follow call at
        // the end moves each tile to its real place.
        std::shared_ptr<engine::Mesh> mesh = mTerrain->MakeMesh(0, 0, mCellsPerTile, mCellsPerTile);
        mesh->SetUvs(uvs);
        tile->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
        tile->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(decal);
        auto* surface = tile->AddComponent<game::Furrow_Object>();
        surface->frw_UseShaderType = true;
        surface->frw_CanvasQuality = static_cast<game::_frw_CanvasQuality>(settings.canvasQuality);
        // No repair: a tile's prints last until the pool moves it, a few seconds after the vehicle
        // left it, while the broad track beneath heals over minutes.
        surface->frw_SurfaceRepairShader = false;
        surface->frw_Collider_GenerateMeshCollider = true;
        mTiles.emplace_back(tile);
        mSurfaces.emplace_back(surface);
        mMeshes.push_back(std::move(mesh));
        // No wanted cell is negative, so (-1, -1) matches none and the first Follow places every
        // tile.
        mCells.emplace_back(-1, -1);
        mClearVersions.push_back(kNeverCleared);
    }
    Follow(around);
}

glm::ivec2 FinePrintPool::CentreTileOf(const glm::vec3& point) const {
    const glm::vec2 size = mTerrain->Size();
    const glm::vec2 spacing = mTerrain->Spacing();
    const int half = settings.tilesPerSide / 2;
    const glm::ivec2 cells{mTerrain->Map().width - 1, mTerrain->Map().depth - 1};
    glm::ivec2 tile;
    for (int axis = 0; axis < 2; ++axis) {
        // The terrain is centred on the origin, so half its size shifts the point to a distance
        // from the map's low edge.
        const float along = axis == 0 ? point.x + size.x * 0.5f : point.z + size.y * 0.5f;
        const float step = spacing[axis] * static_cast<float>(mCellsPerTile);
        // Index of the last whole tile on this axis: 64 cells at 8 per tile give 7.
        const int last = (cells[axis] - mCellsPerTile) / mCellsPerTile;
        const int at = static_cast<int>(std::floor(along / step));
        // The centre stays half a square away from the borders so that the outer tiles still lie
        // on the map. With 5 tiles a side and last = 7 it runs from 2 to 5.
        tile[axis] = std::max(std::min(at, last - half), half);
    }
    return tile;
}

// Cheap to call every frame: as long as the point stays over the same centre tile nothing is
// touched.
void FinePrintPool::Follow(const glm::vec3& point) {
    if (!mTerrain || mTiles.empty()) {
        return;
    }
    const glm::ivec2 centre = CentreTileOf(point);
    if (mPlaced && centre == mCentre) {
        return;
    }
    const int half = settings.tilesPerSide / 2;
    std::vector<glm::ivec2> wanted;
    for (int dz = -half; dz <= half; ++dz) {
        for (int dx = -half; dx <= half; ++dx) {
            wanted.push_back((centre + glm::ivec2(dx, dz)) * mCellsPerTile);
        }
    }
    // Tiles already at a wanted place stay; the others take the places nobody holds.
    std::vector<std::size_t> freeTiles;
    // A step of one tile in a 3 by 3 square keeps six tiles with their prints and frees three.
    // Erasing a match leaves in `wanted` only the places still to fill.
    for (std::size_t i = 0; i < mCells.size(); ++i) {
        auto it = std::find(wanted.begin(), wanted.end(), mCells[i]);
        if (it != wanted.end()) {
            wanted.erase(it);
        } else {
            freeTiles.push_back(i);
        }
    }
    for (std::size_t k = 0; k < freeTiles.size() && k < wanted.size(); ++k) {
        Place(freeTiles[k], wanted[k]);
    }
    mCentre = centre;
    mPlaced = true;
}

void FinePrintPool::Place(std::size_t tile, const glm::ivec2& cell) {
    // Read before the cell is overwritten; it tells a real move from the first placement, which is
    // not counted as recycled.
    const bool moving = mCells[tile].x >= 0;
    mCells[tile] = cell;
    const std::shared_ptr<engine::Mesh> fresh =
        mTerrain->MakeMesh(cell.x, cell.y, cell.x + mCellsPerTile, cell.y + mCellsPerTile);
    engine::Mesh& mesh = *mMeshes[tile];
    // The mesh object is refilled rather than replaced because the tile's filter shares it.
    // Texture coordinates and triangles stay valid, as the cell count is the same everywhere.
    mesh.SetVertices(fresh->Vertices());
    mesh.SetNormals(fresh->Normals());
    mesh.RecalculateBounds();
    game::Furrow_Object* surface = mSurfaces[tile].Get();
    if (surface == nullptr) {
        return;
    }
    // Before the surface woke, its wake-up builds the collider and canvas from this mesh.
    if (surface->GetGameObject()->GetComponent<engine::MeshCollider>() != nullptr) {
        // The collider has to be rebuilt from the moved vertices, or the wheels would still meet
        // the tile's former ground.
        surface->PUBLIC_UpdateMeshCollider();
    }
    Clean(tile);
    if (moving) {
        ++mRecycled;
    }
}

void FinePrintPool::Clean(std::size_t tile) {
    game::Furrow_Object* surface = mSurfaces[tile].Get();
    const std::shared_ptr<engine::RenderTexture>* canvas = surface ? &surface->frw_RenderTex() : nullptr;
    // Nothing to do before the canvas exists, or when its version shows no change since it was
    // last recorded clean.
    if (!canvas || !*canvas || (*canvas)->Version() == mClearVersions[tile]) {
        return;
    }
    // A new canvas is zero already; of a used one only the parts stamped since its last clear (the
    // canvas's dirty tiles) are cleared, and then recorded clean again.
    engine::RenderTexture& texels = **canvas;
    const std::vector<std::uint8_t>& dirty = texels.DirtyTiles();
    const int tiles = static_cast<int>(dirty.size());
    for (int i = 0; i < tiles; ++i) {
        if (mClearVersions[tile] != kNeverCleared && dirty[static_cast<std::size_t>(i)] != 0) {
            texels.ClearRect(texels.TileRect(i));
        }
    }
    for (int i = 0; i < tiles; ++i) {
        texels.ForgetTile(i);
    }
    // Taken after the clearing, so that any version change the clearing makes is not mistaken for
    // new prints.
    mClearVersions[tile] = (*canvas)->Version();
}

void FinePrintPool::Start() {
    // The tiles woke with the scene and their canvases are still zero. Recorded clean any later (after
    // the wheels' first stamps), those stamps would count as clean ground and travel with a moved tile.
    for (std::size_t i = 0; i < mTiles.size(); ++i) {
        Clean(i);
    }
}

void FinePrintPool::LateUpdate() {
    // With no current vehicle body the tiles stay where they are.
    if (engine::Rigidbody* body = platform::VehiclePackage::CurrentRigidbody()) {
        Follow(body->GetTransform()->Position());
    }
}

FinePrintPool* AddFinePrintPool(engine::Scene& scene, std::shared_ptr<const Terrain> terrain,
                                const glm::vec3& around, const FinePrintSettings& settings) {
    if (!terrain) {
        engine::Log::Error("Fine print - there is no terrain to lay the tiles on.");
        return nullptr;
    }
    engine::GameObject* object = scene.CreateObject("FinePrint");
    auto* pool = object->AddComponent<FinePrintPool>();
    // Must come before Build, which reads the settings and corrects the tile count in the pool's
    // own copy.
    pool->settings = settings;
    // If the decal shader is missing, Build leaves the pool without tiles; it is still returned,
    // and Follow then does nothing.
    pool->Build(std::move(terrain), around);
    return pool;
}

}  // namespace content
