#include "engine/graphics/pending_repair.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/row_pool.h"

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
        const Color32* s = clean.ByteRow(y - r.y0);
        for (int x = r.x0; x < r.x1; ++x, ++p, ++s) {
            const Texel4 was = texel::FromBytes(*p) * Color32::kToFloat;
            const Texel4 moved = RepairBrush::Apply(was, texel::FromBytes(*s) * Color32::kToFloat, params);
            const Color32 next = texel::ToBytes(moved);
            std::uint8_t* out = &p->r;
            const std::uint8_t* rounded = &next.r;
            const std::uint8_t* to = &s->r;
            for (int c = 0; c < 4; ++c) {
                if (rounded[c] != out[c] || moved[c] == was[c]) {
                    out[c] = rounded[c];
                } else if (out[c] != to[c]) {
                    out[c] = static_cast<std::uint8_t>(out[c] < to[c] ? out[c] + 1 : out[c] - 1);
                }
            }
        }
    }
}

void RepairFloats(RenderTexture& canvas, const TexelRect& r, const RenderTexture& clean,
                  const RepairBrush::Params& params) {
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
        if (std::memcmp(canvas.RawTexels(r.x0, y), tile.RawTexels(0, y - r.y0), rowBytes) != 0) {
            return false;
        }
    }
    return true;
}

PendingRepair::PendingRepair(const RenderTexture& canvas, std::vector<Tile> tiles, RepairBrush::Params params)
    : mTiles(std::move(tiles)),
      mSlot(static_cast<std::size_t>(canvas.TilesX()) * canvas.TilesY(), -1),
      mTilesX(canvas.TilesX()),
      mParams(params) {
    for (std::size_t i = 0; i < mTiles.size(); ++i) {
        auto& slot = mSlot[static_cast<std::size_t>(mTiles[i].index)];
        if (slot < 0 && mTiles[i].clean) {
            slot = static_cast<std::int32_t>(i);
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
    for (int ty = rect.y0 / side; ty <= (rect.y1 - 1) / side; ++ty) {
        for (int tx = rect.x0 / side; tx <= (rect.x1 - 1) / side; ++tx) {
            const std::int32_t slot = mSlot[static_cast<std::size_t>(ty) * mTilesX + tx];
            if (slot >= 0) {
                mBatch.push_back(static_cast<std::size_t>(slot));
            }
        }
    }
    if (!mBatch.empty()) {
        Repair(canvas, mBatch);
    }
}

int PendingRepair::Step(RenderTexture& canvas, int count) {
    mBatch.clear();
    for (; mNext < mTiles.size() && static_cast<int>(mBatch.size()) < count; ++mNext) {
        if (mSlot[static_cast<std::size_t>(mTiles[mNext].index)] == static_cast<std::int32_t>(mNext)) {
            mBatch.push_back(mNext);
        }
    }
    if (!mBatch.empty()) {
        Repair(canvas, mBatch);
    }
    return static_cast<int>(mBatch.size());
}

void PendingRepair::Repair(RenderTexture& canvas, const std::vector<std::size_t>& positions) {
    TexelRect bounds;
    for (const std::size_t at : positions) {
        bounds = Join(bounds, canvas.TileRect(mTiles[at].index));
    }
    const bool bytes = canvas.Format() == CanvasFormat::Unorm8;
    RowPool::Shared().For(0, static_cast<int>(positions.size()), kTileTexels, [&](int b, int e) {
        for (int i = b; i < e; ++i) {
            const Tile& tile = mTiles[positions[static_cast<std::size_t>(i)]];
            const TexelRect r = canvas.TileRect(tile.index);
            if (bytes) {
                RepairBytes(canvas, r, *tile.clean, mParams);
            } else {
                RepairFloats(canvas, r, *tile.clean, mParams);
            }
            if (tile.finite && TileMatches(canvas, r, *tile.clean)) {
                canvas.ForgetTile(tile.index);
            }
        }
    });
    for (const std::size_t at : positions) {
        mSlot[static_cast<std::size_t>(mTiles[at].index)] = -1;
        mTiles[at].clean.reset();
    }
    mWaiting -= static_cast<int>(positions.size());
    canvas.MarkRestoredRect(bounds);
}

}  // namespace engine
