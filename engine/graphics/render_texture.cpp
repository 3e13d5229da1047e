#include "engine/graphics/render_texture.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/graphics/canvas_memory.h"
#include "engine/graphics/texel4.h"
#include "engine/log/log.h"

namespace engine {
namespace {

std::atomic<std::size_t> gBudget{0};
std::atomic<std::size_t> gInUse{0};

std::string SizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, CanvasFormat format, void* storage)
    : Texture(TextureKind::Canvas, width, height),
      mFormat(format),
      mStorage(storage),
      mDirty(static_cast<std::size_t>(TilesX()) * TilesY(), 1) {}

RenderTexture::~RenderTexture() {
    FreeCanvasMemory(mStorage, BytesFor(Width(), Height(), mFormat));
    gInUse -= BytesFor(Width(), Height(), mFormat);
}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, CanvasFormat format) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        Log::Error("RenderTexture: size " + SizeText(width, height) + " is outside 1.." +
                   std::to_string(kMaxSide));
        return nullptr;
    }
    const std::size_t bytes = BytesFor(width, height, format);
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
    // A refused request comes back as null instead of a crash. The memory comes zeroed (left to
    // the system's zero pages); one byte of each page is written now (through volatile, which the
    // compiler may not drop as it drops zeros stored into zeroed memory): a canvas is made at a
    // level's load, and a page first written in a race stalls that frame (the fine print tiles are
    // stamped from the first metre).
    void* data = AllocateCanvasMemory(bytes);
    if (data == nullptr) {
        gInUse -= bytes;
        Log::Error("RenderTexture: not enough memory for " + SizeText(width, height) + " (" +
                   std::to_string(mib) + " MiB)");
        return nullptr;
    }
    constexpr std::size_t kPageBytes = 4096;
    auto* touch = static_cast<volatile unsigned char*>(data);
    for (std::size_t at = 0; at < bytes; at += kPageBytes) {
        touch[at] = 0;
    }
    try {
        return std::shared_ptr<RenderTexture>(new RenderTexture(width, height, format, data));
    } catch (const std::bad_alloc&) {
        FreeCanvasMemory(data, bytes);
        gInUse -= bytes;
        Log::Error("RenderTexture: not enough memory for " + SizeText(width, height));
        return nullptr;
    }
}

void RenderTexture::Defer(std::shared_ptr<DeferredTiles> work) {
    SettleAll();
    mDeferred = work && work->Waiting() ? std::move(work) : nullptr;
}

void RenderTexture::Settle(const TexelRect& rect) const {
    if (!mDeferred) {
        return;
    }
    const TexelRect clipped = Clip(rect);
    if (clipped.Empty()) {
        return;
    }
    // Kept while it runs: finishing may be what lets the canvas drop it.
    const std::shared_ptr<DeferredTiles> work = mDeferred;
    auto& canvas = const_cast<RenderTexture&>(*this);
    work->Finish(canvas, clipped);
    if (!work->Waiting() && canvas.mDeferred == work) {
        canvas.mDeferred.reset();
    }
}

void RenderTexture::SettleAll() const {
    Settle({0, 0, Width(), Height()});
}

Color RenderTexture::GetPixel(int x, int y) const {
    float p[4];
    const int cx = std::clamp(x, 0, Width() - 1);
    const int cy = std::clamp(y, 0, Height() - 1);
    Settle({cx, cy, cx + 1, cy + 1});
    LoadTexels(cx, cy, 1, p);
    return {p[0], p[1], p[2], p[3]};
}

void RenderTexture::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
        return;
    }
    Settle({x, y, x + 1, y + 1});
    const float p[4] = {c.r, c.g, c.b, c.a};
    StoreTexels(x, y, 1, p);
    MarkChangedRect({x, y, x + 1, y + 1});
}

void RenderTexture::LoadTexels(int x, int y, int count, float* out) const {
    if (mFormat == CanvasFormat::Float32) {
        std::memcpy(out, Row(y) + static_cast<std::size_t>(x) * 4,
                    static_cast<std::size_t>(count) * 4 * sizeof(float));
        return;
    }
    const Color32* in = ByteRow(y) + x;
    for (int i = 0; i < count; ++i) {
        texel::Store(out + 4 * i, texel::FromBytes(in[i]) * Color32::kToFloat);
    }
}

void RenderTexture::StoreTexels(int x, int y, int count, const float* in) {
    if (mFormat == CanvasFormat::Float32) {
        std::memcpy(Row(y) + static_cast<std::size_t>(x) * 4, in,
                    static_cast<std::size_t>(count) * 4 * sizeof(float));
        return;
    }
    Color32* out = ByteRow(y) + x;
    for (int i = 0; i < count; ++i) {
        out[i] = texel::ToBytes(texel::Load(in + 4 * i));
    }
}

void RenderTexture::ClearRect(const TexelRect& rect) {
    const TexelRect clipped = Clip(rect);
    if (clipped.Empty()) {
        return;
    }
    Settle(clipped);
    const std::size_t rowBytes = static_cast<std::size_t>(clipped.x1 - clipped.x0) * TexelBytes();
    for (int y = clipped.y0; y < clipped.y1; ++y) {
        std::memset(RawTexels(clipped.x0, y), 0, rowBytes);
    }
    MarkChangedRect(clipped);
}

// A rectangle wholly outside comes back inverted, which Empty() reports: on a canvas 100 wide, x
// 120..130 becomes 120..100.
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
    // Adopts the version RecordChange has just produced; otherwise the next SyncTiles would set
    // every flag.
    mTilesVersion = Version();
    if (clipped.Empty()) {
        return;
    }
    const int tilesX = TilesX();
    // The end is exclusive, so the last texel decides: x 30..64 touches tiles 0 and 1, not 2.
    const int tx1 = (clipped.x1 - 1) / kTileSide;
    for (int ty = clipped.y0 / kTileSide; ty <= (clipped.y1 - 1) / kTileSide; ++ty) {
        std::uint8_t* row = mDirty.data() + static_cast<std::size_t>(ty) * tilesX;
        std::fill(row + clipped.x0 / kTileSide, row + tx1 + 1, std::uint8_t{1});
    }
}

void RenderTexture::ForgetCleanTiles() {
    // Work waiting on a tile may record it clean again once done, as it would have before this.
    SettleAll();
    std::fill(mDirty.begin(), mDirty.end(), std::uint8_t{1});
}

// Syncing first keeps an earlier untracked change from being lost when the new version is adopted
// below.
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

// On a canvas 100 wide there are 4 tiles per row, so index 3 covers x 96..100 after clipping.
TexelRect RenderTexture::TileRect(int index) const {
    const int tx = index % TilesX();
    const int ty = index / TilesX();
    return Clip({tx * kTileSide, ty * kTileSide, (tx + 1) * kTileSide, (ty + 1) * kTileSide});
}

const std::vector<std::uint8_t>& RenderTexture::DirtyTiles() {
    SettleAll();
    SyncTiles();
    return mDirty;
}

void RenderTexture::Fill(const Color& c) {
    SettleAll();
    const float p[4] = {c.r, c.g, c.b, c.a};
    for (int y = 0; y < Height(); ++y) {
        for (int x = 0; x < Width(); ++x) {
            StoreTexels(x, y, 1, p);
        }
    }
    MarkChangedRect({0, 0, Width(), Height()});
}

// Checked only when a canvas is created; lowering it releases nothing already held.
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
