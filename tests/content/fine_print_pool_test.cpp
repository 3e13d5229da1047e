#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/fine_print_pool.h"
#include "content/terrain.h"
#include "content/track_content.h"
#include "content/world_content.h"
#include "engine/graphics/render_texture.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "game/ground/furrow_object.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

constexpr float kMapSide = 128.0f;
constexpr int kSamples = 33;  // a sample every 4 m
constexpr float kTyreWidth = 0.3f;

/// A bumpy terrain (or a flat one at height 0): every tile lies on slopes of its own.
content::Terrain MakeTerrain(bool flat) {
    content::Heightmap map;
    map.width = kSamples;
    map.depth = kSamples;
    for (int z = 0; z < kSamples; ++z) {
        for (int x = 0; x < kSamples; ++x) {
            const int bumps = (x * 7 + z * 13) % 5;
            map.samples.push_back(flat ? 0 : static_cast<std::uint16_t>(x * 900 + z * 400 + bumps * 2500));
        }
    }
    return content::Terrain(std::move(map), {kMapSide, kMapSide}, 0.0f, 20.0f);
}

/// World rectangle (min x, min z) of a tile placed at a terrain cell.
glm::vec2 TileCorner(const glm::ivec2& cell) {
    return glm::vec2(cell) * (kMapSide / (kSamples - 1)) - glm::vec2(kMapSide * 0.5f);
}

class FinePrintPoolTest : public testing_support::EngineFixture {
protected:
    void SetUp() override { Physics::ResetSettings(); }

    void Build(const content::Terrain& terrain, const content::FinePrintSettings& settings,
               const std::function<void(Scene&)>& more = {}) {
        StartEngine({[&terrain, settings, more](Scene& s) {
            content::TerrainSettings ground;
            ground.canvasQuality = 0;  // 128 pixels over the map: a pixel a metre
            content::AddTerrain(s, terrain, {0.5f, 0.4f, 0.3f}, ground);
            content::AddFinePrintPool(s, std::make_shared<const content::Terrain>(terrain),
                                      {0.0f, 0.0f, 0.0f}, settings);
            if (more) {
                more(s);
            }
        }});
        Frames(1);
        mPool = Active()->FindObject("FinePrint")->GetComponent<content::FinePrintPool>();
        ASSERT_TRUE(mPool);
    }
    RenderTexture& CanvasOf(std::size_t tile) {
        return *mPool->Tiles()[tile]->GetComponent<game::Furrow_Object>()->frw_RenderTex();
    }
    /// The tile whose square holds a world point, or -1.
    int TileAt(float x, float z) const {
        const float side = mPool->CellsPerTile() * (kMapSide / (kSamples - 1));
        for (std::size_t i = 0; i < mPool->TileCells().size(); ++i) {
            const glm::vec2 c = TileCorner(mPool->TileCells()[i]);
            if (x >= c.x && x < c.x + side && z >= c.y && z < c.y + side) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    content::FinePrintPool* mPool = nullptr;
};

}  // namespace

TEST_F(FinePrintPoolTest, ThePoolFollowsThePointRecyclingTheTilesLeftBehindCleanAndOnTheTerrain) {
    const content::Terrain terrain = MakeTerrain(false);
    content::FinePrintSettings settings;
    settings.canvasQuality = 0;  // 128-pixel tiles: this test looks at places, not prints
    settings.tileSide = 11.0f;   // rounded up to three 4 m cells
    Build(terrain, settings);
    ASSERT_EQ(mPool->Tiles().size(), 9u);
    ASSERT_EQ(mPool->CellsPerTile(), 3);
    const float side = 12.0f;
    const Color mark(0.5f, 0.5f, 0.0f, 1.0f);

    int recycledBefore = mPool->Recycled();
    // Across the map and back on a slant, several tiles each way.
    std::vector<glm::vec3> path;
    for (float x = -30.0f; x <= 40.0f; x += 1.7f) {
        path.emplace_back(x, 0.0f, 0.4f * x);
    }
    for (float z = 16.0f; z >= -40.0f; z -= 2.3f) {
        path.emplace_back(40.0f, 0.0f, z);
    }
    int moves = 0;
    for (const glm::vec3& p : path) {
        SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.z);
        const std::vector<glm::ivec2> before = mPool->TileCells();
        for (std::size_t i = 0; i < before.size(); ++i) {
            CanvasOf(i).SetPixel(3, 3, mark);
        }
        mPool->Follow(p);
        // Whatever lies within a tile's side of the point is covered: the point's tile is the
        // middle one of the square.
        for (float dz : {-side + 0.01f, 0.0f, side - 0.01f}) {
            for (float dx : {-side + 0.01f, 0.0f, side - 0.01f}) {
                EXPECT_GE(TileAt(p.x + dx, p.z + dz), 0) << dx << ", " << dz;
            }
        }
        int moved = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            const bool stayed = mPool->TileCells()[i] == before[i];
            // Only tiles that fell out of the new square move; the others keep their prints.
            const bool stillWanted =
                std::count(mPool->TileCells().begin(), mPool->TileCells().end(), before[i]) > 0;
            EXPECT_EQ(stayed, stillWanted) << "tile " << i;
            const RenderTexture& canvas = CanvasOf(i);
            EXPECT_EQ(canvas.GetPixel(3, 3).a, stayed ? 1.0f : 0.0f) << "tile " << i;
            if (stayed) {
                continue;
            }
            ++moved;
            // A moved tile lies on the terrain there, and its texture runs over the tile.
            const glm::vec2 corner = TileCorner(mPool->TileCells()[i]);
            for (const glm::vec2 f : {glm::vec2(0.1f, 0.2f), glm::vec2(0.5f, 0.5f), glm::vec2(0.93f, 0.61f),
                                      glm::vec2(0.3f, 0.97f)}) {
                const glm::vec2 at = corner + f * side;
                RaycastHit hit;
                ASSERT_TRUE(Physics::Raycast({at.x, 60.0f, at.y}, {0, -1, 0}, 100.0f,
                                             content::kFinePrintLayers, hit));
                EXPECT_EQ(hit.GetGameObject(), mPool->Tiles()[i].Get());
                EXPECT_NEAR(hit.point.y, terrain.HeightAt(at.x, at.y), 1e-3f);
                EXPECT_NEAR(hit.textureCoord.x, f.x, 1e-3f);
                EXPECT_NEAR(hit.textureCoord.y, f.y, 1e-3f);
                // Every other ray sees the terrain there, not the tile.
                RaycastHit plain;
                ASSERT_TRUE(Physics::Raycast({at.x, 60.0f, at.y}, {0, -1, 0}, plain));
                EXPECT_EQ(plain.GetGameObject()->Name(), "Terrain");
            }
        }
        moves += moved;
    }
    EXPECT_EQ(mPool->Recycled() - recycledBefore, moves);
    EXPECT_GT(moves, 30);
    // The tiles collide with nothing.
    for (int layer = 0; layer < 32; ++layer) {
        EXPECT_TRUE(Physics::GetIgnoreLayerCollision(content::kFinePrintLayer, layer)) << layer;
    }
    EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0);
}

TEST_F(FinePrintPoolTest, AWheelLeavesATreadPrintAsWideAsTheTyreOnATileAndTheBroadTrackBelow) {
    const content::Terrain terrain = MakeTerrain(true);
    const content::FinePrintSettings settings;  // 512 pixels over 16 m
    // At 3 m/s in frames of 1/60 s, and in slow frames of over a metre: the print goes on
    // patch by patch either way.
    for (const float step : {0.05f, 1.3f}) {
        SCOPED_TRACE(testing::Message() << step << " m a frame");
        mEngine.reset();
        Build(terrain, settings, [](Scene& s) {
            GameObject* sled = s.CreateObject("sled");
            sled->GetTransform()->SetPosition({1.25f, 0.0f, -2.0f});
            content::WheelTrackSettings tracks;
            tracks.trackSize = 2.0f;
            tracks.treadLayers = content::kFinePrintLayers;
            tracks.treadPixelsPerMetre = content::FinePrintSettings{}.PixelsPerMetre();
            tracks.tyreWidths = {kTyreWidth};
            content::AddWheelTrackEmitters(sled, std::vector<glm::vec3>{{0.0f, 0.5f, 0.0f}}, tracks);
        });
        Transform* sled = Active()->FindObject("sled")->GetTransform();
        // Across the edge between two tiles at z = 0 and on for 4.5 m.
        for (int frame = 0; frame < static_cast<int>(std::lround(6.5f / step)); ++frame) {
            sled->SetPosition(sled->Position() + glm::vec3(0.0f, 0.0f, step));
            Frames(1);
        }
        const int tile = TileAt(1.25f, 3.0f);
        ASSERT_GE(tile, 0);
        const RenderTexture& canvas = CanvasOf(static_cast<std::size_t>(tile));
        const glm::vec2 corner = TileCorner(mPool->TileCells()[static_cast<std::size_t>(tile)]);
        const float density = settings.PixelsPerMetre();
        const auto pixelX = [&](float x) { return static_cast<int>((x - corner.x) * density); };
        const auto pixelY = [&](float z) {
            return canvas.Height() - 1 - static_cast<int>((z - corner.y) * density);
        };

        // Across the print: as wide as the tyre at the tile's density, give or take a texel or two.
        std::vector<int> widths;
        for (float z = 1.5f; z <= 4.5f; z += 0.05f) {
            int width = 0;
            for (int x = pixelX(1.25f) - 30; x <= pixelX(1.25f) + 30; ++x) {
                width += canvas.GetPixel(x, pixelY(z)).a > 0.25f ? 1 : 0;
            }
            widths.push_back(width);
        }
        std::sort(widths.begin(), widths.end());
        const float expected = kTyreWidth * density;
        EXPECT_NEAR(widths[widths.size() / 2], expected, 2.0f) << "median print width, texels";

        // Along the print: lugs and grooves, each lug a tyre width over two long, not a smear.
        std::vector<float> darkness;
        for (int y = pixelY(4.5f); y <= pixelY(1.5f); ++y) {
            darkness.push_back(canvas.GetPixel(pixelX(1.25f) + 2, y).g);
        }
        const auto [low, high] = std::minmax_element(darkness.begin(), darkness.end());
        EXPECT_GT(*high - *low, 0.3f) << "lugs against grooves";
        const float middle = 0.5f * (*high + *low);
        int lugs = 0;
        for (std::size_t i = 1; i < darkness.size(); ++i) {
            lugs += darkness[i - 1] < middle && darkness[i] >= middle ? 1 : 0;
        }
        const float lugsExpected = 3.0f / (kTyreWidth / 2.0f);
        EXPECT_GT(lugs, 0.7f * lugsExpected);
        EXPECT_LT(lugs, 1.3f * lugsExpected);

        // Where the print crosses from one tile to the next (z = 0) both tiles hold it up to their
        // edge: no notch of a half patch missing.
        const auto widthAt = [&](float z) {
            const int t = TileAt(1.25f, z);
            const RenderTexture& c = CanvasOf(static_cast<std::size_t>(t));
            const glm::vec2 o = TileCorner(mPool->TileCells()[static_cast<std::size_t>(t)]);
            const int x0 = static_cast<int>((1.25f - o.x) * density);
            const int y = c.Height() - 1 - static_cast<int>((z - o.y) * density);
            int width = 0;
            for (int x = x0 - 30; x <= x0 + 30; ++x) {
                width += c.GetPixel(x, y).a > 0.25f ? 1 : 0;
            }
            return width;
        };
        for (float z = -0.15f; z <= 0.15f; z += 0.02f) {
            EXPECT_GE(widthAt(z), expected - 2.0f) << "print width at z = " << z;
        }

        // The firm ground's coarse canvas keeps its broad track under the same wheel.
        const RenderTexture& coarse =
            *Active()->FindObject("Terrain")->GetComponent<game::Furrow_Object>()->frw_RenderTex();
        const float coarseDensity = coarse.Width() / kMapSide;
        const int cx = static_cast<int>((1.25f + kMapSide * 0.5f) * coarseDensity);
        const int cy = coarse.Height() - 1 - static_cast<int>((3.0f + kMapSide * 0.5f) * coarseDensity);
        float coarseDepth = 0.0f;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                coarseDepth = std::max(coarseDepth, coarse.GetPixel(cx + dx, cy + dy).r);
            }
        }
        EXPECT_GT(coarseDepth, 0.1f);
        EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0);
    }
}

TEST_F(FinePrintPoolTest, APrintOfTheFirstFrameLeavesWithItsTileWhenTheTileMoves) {
    const content::Terrain terrain = MakeTerrain(true);
    const content::FinePrintSettings settings;
    // A wheel standing on a tile from the start: its emitter stamps in the very first frame.
    Build(terrain, settings, [](Scene& s) {
        GameObject* sled = s.CreateObject("sled");
        sled->GetTransform()->SetPosition({1.25f, 0.0f, -2.0f});
        content::WheelTrackSettings tracks;
        tracks.treadLayers = content::kFinePrintLayers;
        tracks.treadPixelsPerMetre = content::FinePrintSettings{}.PixelsPerMetre();
        tracks.tyreWidths = {kTyreWidth};
        content::AddWheelTrackEmitters(sled, std::vector<glm::vec3>{{0.0f, 0.5f, 0.0f}}, tracks);
    });
    const int tile = TileAt(1.25f, -2.0f);
    ASSERT_GE(tile, 0);
    const auto marked = [this](std::size_t t) {
        const auto texels = CanvasOf(t).Data();
        return std::count_if(texels.begin(), texels.end(), [](float v) { return v != 0.0f; });
    };
    ASSERT_GT(marked(static_cast<std::size_t>(tile)), 0) << "the first frame's print";
    const glm::ivec2 before = mPool->TileCells()[static_cast<std::size_t>(tile)];
    mPool->Follow({50.0f, 0.0f, 50.0f});
    ASSERT_NE(mPool->TileCells()[static_cast<std::size_t>(tile)], before) << "the tile moved";
    EXPECT_EQ(marked(static_cast<std::size_t>(tile)), 0) << "texel values left at the tile's new place";
}
