/*
 * Carries out one repair draw piece by piece. Finish repairs the waiting tiles under a rectangle
 * at once, while Step takes a limited number in list order; both gather tile indices in mBatch and
 * hand them to Repair. Repair gets memory on the calling thread, resamples and blends on the row
 * pool, then clears the waiting marks. The marks in mWaitingTile and the count in mWaiting must
 * change together, because Finish and Step rely on them to leave finished tiles alone.
 */
#include "engine/graphics/pending_repair.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/graphics/canvas_kernel.h"
#include "engine/graphics/row_pool.h"
#include "engine/log/log.h"

namespace engine {
namespace {

constexpr int kTileTexels = RenderTexture::kTileSide * RenderTexture::kTileSide;

/// The repair brush on texels kept as bytes. A step that rounds back to where it started is taken
/// one byte toward the clean picture: a repair of a fraction of the way would otherwise stop a few
/// steps short of the picture and leave every old mark faintly for good.
void RepairBytes(RenderTexture& canvas, const TexelRect& r, const RenderTexture& clean,
                 const RepairBrush::Params& params) {
    for (int y = r.y0; y < r.y1; ++y) {
        Color32* p = canvas.ByteRow(y) + r.x0;
        // The clean tile has its own origin at the corner of `r`, so canvas row y is its row y -
        // r.y0.
        const Color32* s = clean.ByteRow(y - r.y0);
        for (int x = r.x0; x < r.x1; ++x, ++p, ++s) {
            // The value before the step is kept as float, because the bytes alone cannot tell a
            // step lost in rounding from no step at all.
            const Texel4 was = texel::FromBytes(*p) * Color32::kToFloat;
            const Texel4 moved = RepairBrush::Apply(was, texel::FromBytes(*s) * Color32::kToFloat, params);
            const Color32 next = texel::ToBytes(moved);
            std::uint8_t* out = &p->r;
            const std::uint8_t* rounded = &next.r;
            const std::uint8_t* to = &s->r;
            for (int c = 0; c < 4; ++c) {
                // The rounded byte is taken if it differs from the old one or if the brush left
                // the channel where it was. Otherwise a step was lost: from byte 100 toward 103, a
                // move of 0.3 of a byte gives 100 again, and the branch below writes 101.
                if (rounded[c] != out[c] || moved[c] == was[c]) {
                    out[c] = rounded[c];
                } else if (out[c] != to[c]) {
                    // The two bytes differ here, so a step of one cannot pass the clean value.
                    out[c] = static_cast<std::uint8_t>(out[c] < to[c] ? out[c] + 1 : out[c] - 1);
                }
            }
        }
    }
}

void RepairFloats(RenderTexture& canvas, const TexelRect& r, const RenderTexture& clean,
                  const RepairBrush::Params& params) {
    // The parameters are packed once for all texels. Floats keep small steps, so the one-byte
    // nudge of RepairBytes is not needed.
    const RepairBrush::Packed<Texel4> lanes(params);
    for (int y = r.y0; y < r.y1; ++y) {
        float* p = canvas.Row(y) + r.x0 * 4;
        const float* s = clean.Row(y - r.y0);
        for (int x = r.x0; x < r.x1; ++x, p += 4, s += 4) {
            texel::Store(p, RepairBrush::Apply(texel::Load(p), texel::Load(s), lanes));
        }
    }
}

}  // namespace

bool TileMatches(const RenderTexture& canvas, const TexelRect& r, const RenderTexture& tile) {
    const std::size_t rowBytes = static_cast<std::size_t>(r.x1 - r.x0) * canvas.TexelBytes();
    for (int y = r.y0; y < r.y1; ++y) {
        // Rows are compared one by one, as a tile's rows do not lie next to each other in a wider
        // canvas. For floats this compares bit patterns: 0.0 and -0.0 differ, and identical NaNs
        // match, so Repair checks finiteness separately.
        if (std::memcmp(canvas.RawTexels(r.x0, y), tile.RawTexels(0, y - r.y0), rowBytes) != 0) {
            return false;
        }
    }
    return true;
}

bool AllTexelsFinite(const RenderTexture& canvas) {
    // Bytes are always finite; Data() is empty for them.
    for (float v : canvas.Data()) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

PendingRepair::PendingRepair(const RenderTexture& canvas, std::vector<int> tiles,
                             std::shared_ptr<ResampledTiles> resampled, PictureTexels picture,
                             RepairBrush::Params params)
    : mTiles(std::move(tiles)),
      mWaitingTile(static_cast<std::size_t>(canvas.TilesX()) * canvas.TilesY(), 0),
      mResampled(std::move(resampled)),
      mPicture(std::move(picture)),
      mParams(params) {
    // Reads mTiles, since the parameter has been moved from. mWaiting ends up as the number of
    // marks set.
    for (const int index : mTiles) {
        auto& waiting = mWaitingTile[static_cast<std::size_t>(index)];
        if (waiting == 0) {
            waiting = 1;
            ++mWaiting;
        }
    }
}

void PendingRepair::Finish(RenderTexture& canvas, const TexelRect& rect) {
    if (mWaiting == 0 || rect.Empty()) {
        return;
    }
    mBatch.clear();
    const int side = RenderTexture::kTileSide;
    const int tilesX = canvas.TilesX();
    // The rectangle's ends are exclusive, hence the - 1. With a side of 64, rows 60 to 128 touch
    // tile rows 0 and 1, and rows 60 to 129 touch row 2 as well. The rectangle must lie inside the
    // canvas, as the index is not checked.
    for (int ty = rect.y0 / side; ty <= (rect.y1 - 1) / side; ++ty) {
        for (int tx = rect.x0 / side; tx <= (rect.x1 - 1) / side; ++tx) {
            const int index = ty * tilesX + tx;
            if (mWaitingTile[static_cast<std::size_t>(index)] != 0) {
                mBatch.push_back(index);
            }
        }
    }
    if (!mBatch.empty()) {
        Repair(canvas, mBatch);
    }
}

int PendingRepair::Step(RenderTexture& canvas, int count, int resamples) {
    mBatch.clear();
    int fresh = 0;
    for (; mNext < mTiles.size() && static_cast<int>(mBatch.size()) < count; ++mNext) {
        const int index = mTiles[mNext];
        // Finish may have repaired this tile already; it does not move mNext.
        if (mWaitingTile[static_cast<std::size_t>(index)] == 0) {
            continue;
        }
        if (NeedsResample(index)) {
            if (fresh >= resamples) {
                // Leaves mNext on this tile, so the next call starts with it. With `resamples` at
                // 0 the result can therefore be 0 while tiles still wait.
                break;
            }
            ++fresh;
        }
        // The mark is cleared only in Repair, so a batch relies on the list naming each tile once.
        mBatch.push_back(index);
    }
    if (!mBatch.empty()) {
        Repair(canvas, mBatch);
    }
    return static_cast<int>(mBatch.size());
}

void PendingRepair::Resample(const RenderTexture& canvas, int index, RenderTexture& tile) const {
    const TexelRect r = canvas.TileRect(index);
    // The same taps as a whole draw of the picture, which reads the same float texels.
    const canvas_kernel::ConvertedImageSampler sampler{
        {mPicture.texels->data(), mPicture.width, mPicture.height}};
    // The picture's rectangle has the size of the whole canvas, shifted by the tile's corner. For
    // a tile at (128, 64) it starts at (-128, -64), so the tile's texel (0, 0) samples what canvas
    // texel (128, 64) would.
    canvas_kernel::Draw(tile,
                        Rect{-static_cast<float>(r.x0), -static_cast<float>(r.y0),
                             static_cast<float>(canvas.Width()), static_cast<float>(canvas.Height())},
                        sampler, 0.0f, canvas_kernel::Overwrite{});
}

void PendingRepair::Repair(RenderTexture& canvas, const std::vector<int>& tiles) {
    // Memory first, on this thread (creation may log); resampling and repair go to the pool.
    std::vector<std::uint8_t> resampleHere(tiles.size(), 0);
    std::vector<int> withoutMemory;
    TexelRect bounds;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const int index = tiles[i];
        const TexelRect r = canvas.TileRect(index);
        bounds = Join(bounds, r);
        if (!NeedsResample(index)) {
            continue;
        }
        auto tile =
            mPicture.texels ? RenderTexture::Create(r.x1 - r.x0, r.y1 - r.y0, canvas.Format()) : nullptr;
        if (tile) {
            // From here on NeedsResample is false for this tile although its texels are not drawn
            // yet; resampleHere tells the pool to fill it.
            mResampled->tiles[static_cast<std::size_t>(index)] = std::move(tile);
            resampleHere[i] = 1;
        } else {
            withoutMemory.push_back(index);
        }
    }
    const bool bytes = canvas.Format() == CanvasFormat::Unorm8;
    auto repairTile = [&](int index, const RenderTexture& clean, bool finite) {
        const TexelRect r = canvas.TileRect(index);
        if (bytes) {
            RepairBytes(canvas, r, clean, mParams);
        } else {
            RepairFloats(canvas, r, clean, mParams);
        }
        // A sample with an infinity or NaN never counts as clean, since another brush step on it
        // need not give the same value back.
        if (finite && TileMatches(canvas, r, clean)) {
            canvas.ForgetTile(index);
        }
    };
    // Each item writes the texels and slots of its own tile, so the indices must be distinct.
    RowPool::Shared().For(0, static_cast<int>(tiles.size()), kTileTexels, [&](int b, int e) {
        for (int i = b; i < e; ++i) {
            const int index = tiles[static_cast<std::size_t>(i)];
            const auto at = static_cast<std::size_t>(index);
            if (resampleHere[static_cast<std::size_t>(i)] != 0) {
                Resample(canvas, index, *mResampled->tiles[at]);
                mResampled->finite[at] = AllTexelsFinite(*mResampled->tiles[at]) ? 1 : 0;
            }
            if (mResampled->tiles[at]) {
                repairTile(index, *mResampled->tiles[at], mResampled->finite[at] != 0);
            }
        }
    });
    // Without memory to keep its resample, a tile is resampled into a spare one and repaired from
    // it, so it still takes its step.
    for (const int index : withoutMemory) {
        // One full-size tile is created on first need and kept. The tiles here take turns with it,
        // and a smaller tile uses only its top left part.
        if (!mSpare && mPicture.texels) {
            mSpare =
                RenderTexture::Create(RenderTexture::kTileSide, RenderTexture::kTileSide, canvas.Format());
        }
        if (!mSpare) {
            Log::Error("CanvasRepair: no memory to resample tile " + std::to_string(index) +
                       "; it stays unrepaired until the next repair");
            continue;
        }
        Resample(canvas, index, *mSpare);
        repairTile(index, *mSpare, AllTexelsFinite(*mSpare));
    }
    // A tile skipped for lack of memory stops waiting too, so this repair does not try it again.
    for (const int index : tiles) {
        mWaitingTile[static_cast<std::size_t>(index)] = 0;
    }
    // Correct only because every tile of the batch was waiting and is named once.
    mWaiting -= static_cast<int>(tiles.size());
    canvas.MarkRestoredRect(bounds);
}

}  // namespace engine
