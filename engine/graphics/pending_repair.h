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
/// Whether every texel of a canvas is finite (always so for bytes).
bool AllTexelsFinite(const RenderTexture& canvas);

/// A repair picture resampled to a canvas's texels tile by tile, as a whole draw samples it: kept
/// by the canvas's repair between draws and filled in by its waiting tiles.
struct ResampledTiles {
    /// Per canvas tile: the picture's texels there, or null.
    std::vector<std::shared_ptr<RenderTexture>> tiles;
    /// Per canvas tile: every resampled texel is finite (only then does a repaired texel equal to
    /// its sample stay as it is).
    std::vector<std::uint8_t> finite;
};

/// A picture's float texels as they were when a repair fell due, to resample a tile from later:
/// a picture's float copy is never changed (an edit makes a new one), so holding it keeps them.
struct PictureTexels {
    std::shared_ptr<const std::vector<float>> texels;
    int width = 0;
    int height = 0;
};

/// One repair draw that fell due on a canvas, kept tile by tile until each tile is repaired: every
/// tile takes exactly the step it would have taken when the repair fell due (the repair brush with
/// that draw's parameters toward that tile's clean texels), and a tile that comes back to them is
/// recorded clean. As the canvas finishes a tile before anything else reads or writes it, the
/// order of the steps does not show in any texel.
class PendingRepair : public DeferredTiles {
public:
    /// The due tiles of `canvas` (each at most once, in the order Step takes them). A due tile
    /// not resampled in `resampled` is resampled from `picture` when it is repaired; without
    /// picture texels every due tile must be resampled already.
    PendingRepair(const RenderTexture& canvas, std::vector<int> tiles,
                  std::shared_ptr<ResampledTiles> resampled, PictureTexels picture,
                  RepairBrush::Params params);

    void Finish(RenderTexture& canvas, const TexelRect& rect) override;
    bool Waiting() const override { return mWaiting > 0; }

    /// Repairs up to `count` of the waiting tiles in order, of which at most `resamples` not
    /// resampled yet (their memory is new, the costly part); how many it repaired.
    int Step(RenderTexture& canvas, int count, int resamples);
    /// Tiles still waiting.
    int WaitingTiles() const { return mWaiting; }

private:
    bool NeedsResample(int index) const { return !mResampled->tiles[static_cast<std::size_t>(index)]; }
    /// Resamples and repairs these waiting tiles and records the change.
    void Repair(RenderTexture& canvas, const std::vector<int>& tiles);
    /// The picture over the whole canvas seen through tile `index`, into `tile`.
    void Resample(const RenderTexture& canvas, int index, RenderTexture& tile) const;

    std::vector<int> mTiles;
    /// Per canvas tile: whether it waits.
    std::vector<std::uint8_t> mWaitingTile;
    std::shared_ptr<ResampledTiles> mResampled;
    PictureTexels mPicture;
    std::size_t mNext = 0;
    int mWaiting = 0;
    RepairBrush::Params mParams;
    std::vector<int> mBatch;
    /// Where a tile is resampled when the memory for keeping it cannot be had.
    std::shared_ptr<RenderTexture> mSpare;
};

}  // namespace engine
