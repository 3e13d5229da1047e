#include "engine/graphics/render_texture.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/graphics/canvas_memory.h"
#include "engine/log/log.h"

namespace engine {
namespace {

std::atomic<std::size_t> gBudget{0};
std::atomic<std::size_t> gInUse{0};

std::string SizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, float* data)
    : Texture(TextureKind::Canvas, width, height),
      mData(data),
      mDirty(static_cast<std::size_t>(TilesX()) * TilesY(), 1) {}

RenderTexture::~RenderTexture() {
    FreeCanvasMemory(mData, BytesFor(Width(), Height()));
    gInUse -= BytesFor(Width(), Height());
}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        Log::Error("RenderTexture: size " + SizeText(width, height) + " is outside 1.." +
                   std::to_string(kMaxSide));
        return nullptr;
    }
    const std::size_t bytes = BytesFor(width, height);
    const std::size_t mib = bytes >> 20;
    // Reserve against the budget first so two creations cannot both slip under it.
    const std::size_t before = gInUse.fetch_add(bytes);
    const std::size_t budget = gBudget.load();
    if (budget != 0 && before + bytes > budget) {
        gInUse -= bytes;
        Log::Error("RenderTexture: " + SizeText(width, height) + " (" + std::to_string(mib) +
                   " MiB) exceeds the canvas memory budget of " + std::to_string(budget >> 20) + " MiB");
        return nullptr;
    }
    // A refused request comes back as null instead of a crash.
    auto* data = static_cast<float*>(AllocateCanvasMemory(bytes));
    if (data == nullptr) {
        gInUse -= bytes;
        Log::Error("RenderTexture: not enough memory for " + SizeText(width, height) + " (" +
                   std::to_string(mib) + " MiB)");
        return nullptr;
    }
    try {
        return std::shared_ptr<RenderTexture>(new RenderTexture(width, height, data));
    } catch (const std::bad_alloc&) {
        FreeCanvasMemory(data, bytes);
        gInUse -= bytes;
        Log::Error("RenderTexture: not enough memory for " + SizeText(width, height));
        return nullptr;
    }
}

Color RenderTexture::GetPixel(int x, int y) const {
    const float* p = Row(std::clamp(y, 0, Height() - 1)) + std::clamp(x, 0, Width() - 1) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void RenderTexture::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
        return;
    }
    float* p = Row(y) + x * 4;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
    MarkChangedRect({x, y, x + 1, y + 1});
}

TexelRect RenderTexture::Clip(const TexelRect& rect) const {
    return {std::max(rect.x0, 0), std::max(rect.y0, 0), std::min(rect.x1, Width()),
            std::min(rect.y1, Height())};
}

bool RenderTexture::RecordChange(const TexelRect& clipped) {
    // Changes made outside this record since it was last brought up to date cover the whole canvas;
    // they are noted at the version they reached, so a consumer that saw that version gets only
    // what follows.
    const bool untracked = Version() != mChangedVersion;
    if (untracked) {
        mChanges.Note(Version(), {0, 0, Width(), Height()});
    }
    MarkChanged();
    mChangedVersion = Version();
    if (!clipped.Empty()) {
        mChanges.Note(Version(), clipped);
    }
    return !untracked;
}

void RenderTexture::SyncTiles() {
    // A change outside the record may have touched any tile.
    if (Version() != mTilesVersion) {
        std::fill(mDirty.begin(), mDirty.end(), std::uint8_t{1});
        mTilesVersion = Version();
    }
}

void RenderTexture::MarkChangedRect(const TexelRect& rect) {
    const TexelRect clipped = Clip(rect);
    SyncTiles();
    RecordChange(clipped);
    mTilesVersion = Version();
    if (clipped.Empty()) {
        return;
    }
    const int tilesX = TilesX();
    const int tx1 = (clipped.x1 - 1) / kTileSide;
    for (int ty = clipped.y0 / kTileSide; ty <= (clipped.y1 - 1) / kTileSide; ++ty) {
        std::uint8_t* row = mDirty.data() + static_cast<std::size_t>(ty) * tilesX;
        std::fill(row + clipped.x0 / kTileSide, row + tx1 + 1, std::uint8_t{1});
    }
}

void RenderTexture::ForgetCleanTiles() {
    std::fill(mDirty.begin(), mDirty.end(), std::uint8_t{1});
}

void RenderTexture::MarkRestoredRect(const TexelRect& rect) {
    SyncTiles();
    RecordChange(Clip(rect));
    mTilesVersion = Version();
}

TexelRect RenderTexture::ChangedSince(std::uint64_t seen) const {
    // Asked first in every case: the caller has seen everything so far once it has the answer.
    const TexelRect recorded = mChanges.Since(seen, Version());
    if (seen >= Version()) {
        return {};
    }
    if (Version() != mChangedVersion) {
        return {0, 0, Width(), Height()};
    }
    return recorded;
}

TexelRect RenderTexture::TileRect(int index) const {
    const int tx = index % TilesX();
    const int ty = index / TilesX();
    return Clip({tx * kTileSide, ty * kTileSide, (tx + 1) * kTileSide, (ty + 1) * kTileSide});
}

const std::vector<std::uint8_t>& RenderTexture::DirtyTiles() {
    SyncTiles();
    return mDirty;
}

void RenderTexture::Fill(const Color& c) {
    float* p = mData;
    const std::size_t texels = FloatCount() / 4;
    for (std::size_t i = 0; i < texels; ++i, p += 4) {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
    MarkChangedRect({0, 0, Width(), Height()});
}

void RenderTexture::SetMemoryBudget(std::size_t bytes) {
    gBudget = bytes;
}

std::size_t RenderTexture::MemoryBudget() {
    return gBudget.load();
}

std::size_t RenderTexture::MemoryInUse() {
    return gInUse.load();
}

}  // namespace engine
