#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/deferred_tiles.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/repair_brush.h"

namespace engine {

/// Whether the texels of `r` in `canvas` are, byte for byte, those of `tile` (of r's size).
bool TileMatches(const RenderTexture& canvas, const TexelRect& r, const RenderTexture& tile);

/// One repair draw that fell due on a canvas, kept tile by tile until each tile is repaired: every
/// tile takes exactly the step it would have taken when the repair fell due (the repair brush with
/// that draw's parameters toward that tile's clean texels), and a tile that comes back to them is
/// recorded clean. As the canvas finishes a tile before anything else reads or writes it, the
/// order of the steps does not show in any texel.
class PendingRepair : public DeferredTiles {
public:
    /// A due tile: its index on the canvas, its clean texels as the repair samples them, and
    /// whether every one of those is finite (only then does a repaired tile equal to them stay so).
    struct Tile {
        int index = 0;
        std::shared_ptr<const RenderTexture> clean;
        bool finite = false;
    };

    /// The due tiles of `canvas` (each at most once, in the order Step takes them).
    PendingRepair(const RenderTexture& canvas, std::vector<Tile> tiles, RepairBrush::Params params);

    void Finish(RenderTexture& canvas, const TexelRect& rect) override;
    bool Waiting() const override { return mWaiting > 0; }

    /// Repairs up to `count` of the waiting tiles, in order; how many it repaired.
    int Step(RenderTexture& canvas, int count);
    /// Tiles still waiting.
    int WaitingTiles() const { return mWaiting; }

private:
    /// Repairs the tiles at these positions of mTiles (all waiting) and records the change.
    void Repair(RenderTexture& canvas, const std::vector<std::size_t>& positions);

    std::vector<Tile> mTiles;
    /// Per canvas tile: its position in mTiles while it waits, -1 otherwise.
    std::vector<std::int32_t> mSlot;
    int mTilesX = 0;
    std::size_t mNext = 0;
    int mWaiting = 0;
    RepairBrush::Params mParams;
    std::vector<std::size_t> mBatch;
};

}  // namespace engine
