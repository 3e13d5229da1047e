#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/change_log.h"
#include "engine/graphics/color.h"
#include "engine/graphics/color32.h"
#include "engine/graphics/deferred_tiles.h"
#include "engine/graphics/texture.h"

namespace engine {

/// Texels [x0, x1) × [y0, y1) of a canvas, rows from the top; empty when either span is empty.
struct TexelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    constexpr bool operator==(const TexelRect&) const = default;
};

/// The rectangle that covers both (an empty one adds nothing).
inline TexelRect Join(const TexelRect& a, const TexelRect& b) {
    if (a.Empty())
        return b;
    if (b.Empty())
        return a;
    return {a.x0 < b.x0 ? a.x0 : b.x0, a.y0 < b.y0 ? a.y0 : b.y0, a.x1 > b.x1 ? a.x1 : b.x1,
            a.y1 > b.y1 ? a.y1 : b.y1};
}

/// How a canvas keeps its texels. Every format holds the same four channels of 0..1; bytes keep
/// a quarter of the memory at 1/255 steps (what an 8-bit GPU copy shows anyway).
enum class CanvasFormat : std::uint8_t {
    Float32,  ///< four 32-bit floats a texel
    Unorm8,   ///< four bytes a texel (Color32), value / 255
};

/// The canvas of a texture-mode ground: four channels per texel (see CanvasFormat), rows from the
/// top edge.
///
/// What the channels mean (every brush, picture and ground material follows this):
///   - r: depth of the mark, 0 = untouched ground, 1 = the deepest the ground material shows;
///        the ground is lowered by r times the material's "_TrackDepth".
///   - g: darkening, 0 = the ground's own colour, 1 = as dark as the material's "_TrackDarkening".
///   - b: wetness, 0 = dry, 1 = wet (fluid trails: darker and glossier).
///   - a: coverage, 0 = unmarked, 1 = fully marked; where the material blends in its track detail.
/// All zero is clean ground, so a new canvas (zero-filled) shows the ground unmarked. Starting and
/// repair pictures are written in the same terms; a plain draw copies their values as they are.
/// Brushes never make ground shallower, lighter, drier or less covered; only repair and clearing
/// bring it back.
class RenderTexture : public Texture {
public:
    ~RenderTexture() override;

    /// A zero-filled canvas, its memory written once now so that no first write of a race waits
    /// for the system to hand out a page. Null, with an error in the log, when the size is outside
    /// 1..kMaxSide, the canvas memory budget would be exceeded or the memory cannot be had.
    static std::shared_ptr<RenderTexture> Create(int width, int height,
                                                 CanvasFormat format = CanvasFormat::Float32);

    CanvasFormat Format() const { return mFormat; }

    /// Hands the canvas work due on some of its tiles, done later (null: none). Work handed before
    /// is finished first.
    void Defer(std::shared_ptr<DeferredTiles> work);
    /// The work handed with Defer while any of it waits; null otherwise.
    const std::shared_ptr<DeferredTiles>& Deferred() const { return mDeferred; }
    /// Finishes the deferred work on the tiles `rect` touches. Every draw into or from a canvas,
    /// copy, clear, read-back, per-texel call and the dirty tile record do this first; raw texel
    /// access (Row, Data, ByteRow, RawTexels, LoadTexels, StoreTexels) does not, so code that reads
    /// or writes through it calls this first. Const: the texels already count as worked on. The
    /// GPU copy reads without it: a deferred tile reaches it in the frame its work is done, which
    /// records the change then.
    void Settle(const TexelRect& rect) const;
    /// As Settle, for the whole canvas.
    void SettleAll() const;

    /// Texel as stored; coordinates outside are clamped to the edge.
    Color GetPixel(int x, int y) const;
    /// Sets a texel exactly; outside the canvas nothing happens.
    void SetPixel(int x, int y, const Color& c);
    /// Sets every texel.
    void Fill(const Color& c);

    /// Four floats per texel (r, g, b, a), rows from the top, of a Float32 canvas (null for
    /// another format). Writing through these does not count as a change by itself: call
    /// MarkChangedRect (or MarkChanged, which counts as a change of every texel).
    float* Row(int y) { return mFormat == CanvasFormat::Float32 ? Floats() + RowOffset(y) : nullptr; }
    const float* Row(int y) const {
        return mFormat == CanvasFormat::Float32 ? Floats() + RowOffset(y) : nullptr;
    }
    std::span<float> Data() { return {Row(0), mFormat == CanvasFormat::Float32 ? TexelCount() * 4 : 0}; }
    std::span<const float> Data() const {
        return {Row(0), mFormat == CanvasFormat::Float32 ? TexelCount() * 4 : 0};
    }
    /// The texels of an Unorm8 canvas, rows from the top (null for another format); as Row.
    Color32* ByteRow(int y) { return mFormat == CanvasFormat::Unorm8 ? Bytes() + TexelOffset(y) : nullptr; }
    const Color32* ByteRow(int y) const {
        return mFormat == CanvasFormat::Unorm8 ? Bytes() + TexelOffset(y) : nullptr;
    }
    /// Bytes of one texel in this canvas's format.
    std::size_t TexelBytes() const { return TexelBytes(mFormat); }
    static std::size_t TexelBytes(CanvasFormat format) {
        return format == CanvasFormat::Float32 ? 4 * sizeof(float) : sizeof(Color32);
    }
    /// The stored bytes of row `y` from texel `x` on, whatever the format (to compare or copy).
    const std::uint8_t* RawTexels(int x, int y) const {
        return static_cast<const std::uint8_t*>(mStorage) +
               (TexelOffset(y) + static_cast<std::size_t>(x)) * TexelBytes();
    }
    std::uint8_t* RawTexels(int x, int y) {
        return static_cast<std::uint8_t*>(mStorage) +
               (TexelOffset(y) + static_cast<std::size_t>(x)) * TexelBytes();
    }
    /// `count` texels of row `y` from `x` on as four floats each, whatever the format.
    void LoadTexels(int x, int y, int count, float* out) const;
    /// Stores `count` texels of four floats into row `y` from `x` on, each channel as near as the
    /// format allows (bytes: clamped to 0..1, NaN as 0, rounded). Counts as no change by itself.
    void StoreTexels(int x, int y, int count, const float* in);
    /// Sets the texels of `rect` (clipped) to zero and records the change.
    void ClearRect(const TexelRect& rect);

    /// Records a change of the texels inside `rect` (clipped to the canvas): counts as a change,
    /// grows the changed rectangle and makes the tiles it touches dirty.
    void MarkChangedRect(const TexelRect& rect);
    /// The rectangle that covers every change after version `seen` (see Version()); each consumer
    /// asks with the version it last brought itself up to, and nothing is taken away. A change
    /// recorded only through MarkChanged (raw texel access, whole copies) counts as the whole canvas.
    TexelRect ChangedSince(std::uint64_t seen) const;

    /// Side of the square tiles of the dirty record, in texels (edge tiles may be smaller).
    static constexpr int kTileSide = 32;
    int TilesX() const { return (Width() + kTileSide - 1) / kTileSide; }
    int TilesY() const { return (Height() + kTileSide - 1) / kTileSide; }
    /// The texels of tile `index` (row-major over TilesX() × TilesY()).
    TexelRect TileRect(int index) const;
    /// One flag per tile, row-major: set where the texels may have changed since the tile was
    /// last found equal to a reference picture (see ForgetTile). Every draw, clear and copy sets
    /// the flags of the tiles it touches; changes recorded only through MarkChanged set all.
    const std::vector<std::uint8_t>& DirtyTiles();
    /// Clears a tile's flag: its owner has found it equal to its reference picture. The flag
    /// storage is one byte per tile, so different tiles may be forgotten from different threads.
    void ForgetTile(int index) { mDirty[static_cast<std::size_t>(index)] = 0; }
    /// Sets every tile's flag: the reference picture itself changed.
    void ForgetCleanTiles();
    /// Records a change that brought the texels of `rect` back toward the reference picture:
    /// counts as a change and grows the changed rectangle, but leaves the tile flags as they are
    /// (the one who wrote decides with ForgetTile).
    void MarkRestoredRect(const TexelRect& rect);

    /// Bytes of texel memory of a canvas of this size and format.
    static std::size_t BytesFor(int width, int height, CanvasFormat format = CanvasFormat::Float32) {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * TexelBytes(format);
    }
    /// Limits the texel memory all live canvases may hold together; 0 (the default) means no
    /// limit beyond what the system grants. Creation beyond it fails cleanly.
    static void SetMemoryBudget(std::size_t bytes);
    static std::size_t MemoryBudget();
    /// Texel memory held by the live canvases.
    static std::size_t MemoryInUse();

private:
    RenderTexture(int width, int height, CanvasFormat format, void* storage);
    std::size_t RowOffset(int y) const { return static_cast<std::size_t>(y) * Width() * 4; }
    std::size_t TexelOffset(int y) const { return static_cast<std::size_t>(y) * Width(); }
    std::size_t TexelCount() const { return static_cast<std::size_t>(Width()) * Height(); }
    float* Floats() const { return static_cast<float*>(mStorage); }
    Color32* Bytes() const { return static_cast<Color32*>(mStorage); }

    TexelRect Clip(const TexelRect& rect) const;
    /// Counts a change in the changed rectangle; false when it was untracked (the whole canvas).
    bool RecordChange(const TexelRect& clipped);
    void SyncTiles();

    CanvasFormat mFormat;
    void* mStorage;
    ChangeLog<TexelRect> mChanges;
    std::uint64_t mChangedVersion = 0;  // the version the change log accounts for
    std::vector<std::uint8_t> mDirty;   // per tile: may differ from its owner's reference
    std::uint64_t mTilesVersion = 0;    // the version the tile flags account for
    std::shared_ptr<DeferredTiles> mDeferred;
};

}  // namespace engine
