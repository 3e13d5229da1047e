#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/material.h"
#include "engine/graphics/pending_repair.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/texture.h"

namespace engine {

/// Repeated repair draws of one canvas toward one clean picture, at a cost proportional to what
/// was drawn since. Each Draw gives, bit for bit, what drawing the picture over the whole canvas
/// through the material would give: the repair brush leaves a texel that equals its sample as it
/// is, so the tiles the canvas records as clean are skipped, and a tile that the repair brings
/// back to the picture is recorded clean again. The picture is resampled to the canvas's texels
/// once per tile that ever needs it, not bilinearly at every draw. A material other than the
/// repair brush, or one with a turn, is drawn over the whole canvas as CanvasDrawing would.
class CanvasRepair {
public:
    /// Resamples what is needed of `picture` for `canvas` and records as clean every tile of the
    /// canvas that already equals it (say, right after the picture was copied in), so the first
    /// repair draw costs no more than the next ones. Optional; Draw does it when needed.
    void Prepare(RenderTexture& canvas, const std::shared_ptr<const Texture>& picture);
    /// Draws `picture` over the whole of `canvas` (as CanvasDrawing::Copy does) and records every
    /// tile clean without resampling it: a whole draw gives each tile the texels its own resample
    /// would, so the picture is resampled later only for the tiles that marks reach.
    void Fill(RenderTexture& canvas, const std::shared_ptr<const Texture>& picture);
    /// One repair draw of `picture` over the whole of `canvas` through `material`.
    void Draw(RenderTexture& canvas, const std::shared_ptr<const Texture>& picture, const Material& material);
    /// The same repair draw, falling due now but done a few tiles at a time: by Continue, or by the
    /// canvas before anything reads or writes a tile still waiting (see RenderTexture::Settle), so
    /// every texel ends as Draw would leave it. A repair still waiting from before is finished
    /// first. What Draw does over the whole canvas (another material, a turn) is done at once.
    void Start(RenderTexture& canvas, const std::shared_ptr<const Texture>& picture,
               const Material& material);
    /// Repairs up to `maxTiles` of the tiles the last Start left waiting on `canvas`, of which at
    /// most `maxResamples` (at least one) whose picture is not resampled yet; the tiles that still
    /// wait.
    int Continue(RenderTexture& canvas, int maxTiles, int maxResamples);

    /// Tiles the last Draw or Start took (every tile when it drew the whole canvas).
    int LastTiles() const { return mLastTiles; }

private:
    /// Drops the resampled tiles when the canvas, the picture or its texels changed; the tiles
    /// the canvas records as clean were clean for the old picture, so they all count dirty.
    void Follow(RenderTexture& canvas, const std::shared_ptr<const Texture>& picture);
    /// Resamples the given tiles that are not resampled yet. False when memory ran out.
    bool Resample(const std::vector<int>& tiles);

    const RenderTexture* mCanvas = nullptr;
    std::shared_ptr<const Texture> mPicture;
    std::uint64_t mPictureVersion = 0;
    int mWidth = 0;
    int mHeight = 0;
    CanvasFormat mFormat = CanvasFormat::Float32;
    /// The picture resampled to the canvas's tiles (shared with the waiting tiles of a Start).
    std::shared_ptr<ResampledTiles> mResampled = std::make_shared<ResampledTiles>();
    std::vector<int> mWork;
    int mLastTiles = 0;
    /// The tiles of the last Start that wait; the canvas holds it too.
    std::shared_ptr<PendingRepair> mPending;
};

}  // namespace engine
