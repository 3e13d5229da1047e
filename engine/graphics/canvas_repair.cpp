#include "engine/graphics/canvas_repair.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/graphics/canvas_drawing.h"
#include "engine/graphics/canvas_kernel.h"
#include "engine/graphics/repair_brush.h"
#include "engine/graphics/row_pool.h"
#include "engine/log/log.h"

namespace engine {
namespace {

constexpr int kTileTexels = RenderTexture::kTileSide * RenderTexture::kTileSide;

/// True when the material draws exactly one repair-brush pass, unturned: the only case where a
/// texel equal to its sample is known to stay as it is.
bool IsPlainRepair(const Material& material) {
    const Shader* shader = material.GetShader();
    if (shader == nullptr) {
        return false;
    }
    int passes = 0;
    for (const ShaderPass& pass : shader->Passes()) {
        // Passes without a canvas function are passed over: they neither count nor disqualify the
        // material.
        if (pass.drawIntoCanvas == nullptr) {
            continue;
        }
        if (pass.drawIntoCanvas != &canvas_kernel::RunBrushPass<RepairBrush>) {
            return false;
        }
        ++passes;
    }
    // Two repair passes would apply the brush twice, so the count has to be exactly one. A
    // material without "_Rotation" reads 0 here.
    return passes == 1 && canvas_kernel::MakeTurn(material.GetFloat("_Rotation")).none;
}

}  // namespace

void CanvasRepair::Follow(RenderTexture& canvas, const std::shared_ptr<const Texture>& picture) {
    if (&canvas == mCanvas && picture == mPicture && picture && picture->Version() == mPictureVersion &&
        canvas.Width() == mWidth && canvas.Height() == mHeight && canvas.Format() == mFormat) {
        return;
    }
    canvas.ForgetCleanTiles();
    mCanvas = &canvas;
    mPicture = picture;
    mPictureVersion = picture ? picture->Version() : 0;
    mWidth = canvas.Width();
    mHeight = canvas.Height();
    mFormat = canvas.Format();
    // A new record: waiting tiles of an earlier repair (all finished by now) keep the old one.
    mResampled = std::make_shared<ResampledTiles>();
    mResampled->tiles.assign(static_cast<std::size_t>(canvas.TilesX()) * canvas.TilesY(), nullptr);
    mResampled->finite.assign(mResampled->tiles.size(), 0);
}

bool CanvasRepair::Resample(const std::vector<int>& tiles) {
    // Memory first, on this thread (creation may log); the sampling itself goes to the pool.
    std::vector<int> fresh;
    const int tilesX = (mWidth + RenderTexture::kTileSide - 1) / RenderTexture::kTileSide;
    for (int index : tiles) {
        auto& tile = mResampled->tiles[static_cast<std::size_t>(index)];
        if (tile) {
            continue;
        }
        const int x0 = (index % tilesX) * RenderTexture::kTileSide;
        const int y0 = (index / tilesX) * RenderTexture::kTileSide;
        tile = RenderTexture::Create(std::min(RenderTexture::kTileSide, mWidth - x0),
                                     std::min(RenderTexture::kTileSide, mHeight - y0), mFormat);
        if (!tile) {
            return false;
        }
        fresh.push_back(index);
    }
    const Texture& picture = *mPicture;
    const float width = static_cast<float>(mWidth);
    const float height = static_cast<float>(mHeight);
    // The picture over the whole canvas seen through one tile: the same taps as a whole draw.
    RowPool::Shared().For(0, static_cast<int>(fresh.size()), kTileTexels, [&](int b, int e) {
        for (int i = b; i < e; ++i) {
            const int index = fresh[static_cast<std::size_t>(i)];
            RenderTexture& tile = *mResampled->tiles[static_cast<std::size_t>(index)];
            const float x0 = static_cast<float>((index % tilesX) * RenderTexture::kTileSide);
            const float y0 = static_cast<float>((index / tilesX) * RenderTexture::kTileSide);
            canvas_kernel::DrawSource(tile, Rect{-x0, -y0, width, height}, picture, 0.0f,
                                      canvas_kernel::Overwrite{});
            mResampled->finite[static_cast<std::size_t>(index)] = AllTexelsFinite(tile) ? 1 : 0;
        }
    });
    return true;
}

void CanvasRepair::Prepare(RenderTexture& canvas, const std::shared_ptr<const Texture>& picture) {
    if (!picture || picture.get() == &canvas) {
        return;
    }
    canvas.SettleAll();
    Follow(canvas, picture);
    const std::vector<std::uint8_t>& dirty = canvas.DirtyTiles();
    std::vector<int> tiles;
    for (int i = 0; i < static_cast<int>(dirty.size()); ++i) {
        if (dirty[static_cast<std::size_t>(i)] != 0) {
            tiles.push_back(i);
        }
    }
    if (!Resample(tiles)) {
        return;
    }
    RowPool::Shared().For(0, static_cast<int>(tiles.size()), kTileTexels, [&](int b, int e) {
        for (int i = b; i < e; ++i) {
            const auto index = static_cast<std::size_t>(tiles[static_cast<std::size_t>(i)]);
            if (mResampled->finite[index] != 0 &&
                TileMatches(canvas, canvas.TileRect(static_cast<int>(index)), *mResampled->tiles[index])) {
                canvas.ForgetTile(static_cast<int>(index));
                // Nothing to repair there for a while: the memory goes back until a mark comes.
                mResampled->tiles[index].reset();
            }
        }
    });
}

void CanvasRepair::Fill(RenderTexture& canvas, const std::shared_ptr<const Texture>& picture) {
    if (!picture || picture.get() == &canvas) {
        return;
    }
    canvas.SettleAll();
    // An 8-bit picture samples to finite texels only. A canvas may hold others (a repaired texel
    // equal to such a sample need not stay as it is) and is compared instead.
    if (picture->Kind() != TextureKind::Image) {
        CanvasDrawing::Copy(*picture, canvas);
        Prepare(canvas, picture);
        return;
    }
    Follow(canvas, picture);
    CanvasDrawing::Copy(*picture, canvas);
    const int allTiles = canvas.TilesX() * canvas.TilesY();
    (void)canvas.DirtyTiles();
    for (int i = 0; i < allTiles; ++i) {
        canvas.ForgetTile(i);
    }
}

void CanvasRepair::Draw(RenderTexture& canvas, const std::shared_ptr<const Texture>& picture,
                        const Material& material) {
    Start(canvas, picture, material);
    canvas.SettleAll();
    mPending.reset();
}

void CanvasRepair::Start(RenderTexture& canvas, const std::shared_ptr<const Texture>& picture,
                         const Material& material) {
    // The last repair first, as it would have been done when it fell due.
    canvas.SettleAll();
    mPending.reset();
    if (!picture) {
        return;
    }
    const int allTiles = canvas.TilesX() * canvas.TilesY();
    auto drawWhole = [&] {
        mLastTiles = allTiles;
        CanvasDrawing drawing(canvas);
        drawing.DrawTexture(
            {0.0f, 0.0f, static_cast<float>(canvas.Width()), static_cast<float>(canvas.Height())}, *picture,
            material);
    };
    if (picture.get() == &canvas || !IsPlainRepair(material)) {
        drawWhole();
        return;
    }
    Follow(canvas, picture);
    const std::vector<std::uint8_t>& dirty = canvas.DirtyTiles();
    mWork.clear();
    for (int i = 0; i < allTiles; ++i) {
        if (dirty[static_cast<std::size_t>(i)] != 0) {
            mWork.push_back(i);
        }
    }
    mLastTiles = static_cast<int>(mWork.size());
    if (mWork.empty()) {
        return;
    }
    // A tile not resampled yet is resampled when it is repaired, from the picture's float texels
    // as they are now (a later edit of the picture leaves those as they are). A picture without
    // them is resampled now, as it may change before the last tile is repaired.
    PictureTexels texels;
    if (picture->Kind() == TextureKind::Image &&
        static_cast<long>(picture->Width()) * picture->Height() <= canvas_kernel::kMaxConvertedTexels) {
        texels = {static_cast<const Texture2D&>(*picture).FloatTexels(), picture->Width(), picture->Height()};
    } else if (!Resample(mWork)) {
        Log::Warning("CanvasRepair: no memory for the resampled picture; repairing the whole canvas");
        drawWhole();
        return;
    }
    mPending = std::make_shared<PendingRepair>(canvas, mWork, mResampled, std::move(texels),
                                               RepairBrush::Prepare(material));
    canvas.Defer(mPending);
}

int CanvasRepair::Continue(RenderTexture& canvas, int maxTiles, int maxResamples) {
    if (!mPending || canvas.Deferred() != mPending) {
        mPending.reset();
        return 0;
    }
    mPending->Step(canvas, maxTiles, std::max(1, maxResamples));
    const int waiting = mPending->WaitingTiles();
    if (waiting == 0) {
        canvas.Defer(nullptr);
        mPending.reset();
    }
    return waiting;
}

}  // namespace engine
