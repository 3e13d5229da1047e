#pragma once

namespace engine {

class RenderTexture;
struct TexelRect;

/// Work that fell due on some tiles of a canvas but is done later, a few tiles at a time (a repair
/// spread over frames). The canvas has it finished on the tiles a draw, copy, clear or read-back
/// touches before touching them (RenderTexture::Settle), so every texel reads and changes as if
/// the work had been done when it fell due.
class DeferredTiles {
public:
    virtual ~DeferredTiles() = default;
    /// Finishes the work waiting on every tile of `canvas` that `rect` touches.
    virtual void Finish(RenderTexture& canvas, const TexelRect& rect) = 0;
    /// Whether any tile still waits.
    virtual bool Waiting() const = 0;
};

}  // namespace engine
