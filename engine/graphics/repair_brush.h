#pragma once

#include "engine/graphics/texel4.h"

namespace engine {

class Material;

/// The repair brush's per-pixel function: each draw moves every texel the fraction "_Opacity"
/// of the way to the clean picture. Texels within kSnap of the picture take its value, so tracks
/// vanish for good after a finite number of draws (and the canvas never decays into the
/// denormal floats that would slow every later draw).
struct RepairBrush {
    static constexpr float kSnap = 1.0f / 1024.0f;

    struct Params {
        float step = 0.05f;
    };

    static Params Prepare(const Material& material);

    /// The parameters in the lanes of a pack, made once per loop rather than once per texel.
    template <class Pack>
    struct Packed {
        explicit Packed(const Params& p) : step(texel::SplatPack<Pack>(p.step)) {}
        Pack step;
    };

    /// Per texel; `Pack` is Texel4 or Texel8 (two texels), which give the same bits per texel.
    template <class Pack>
    [[gnu::always_inline]] static Pack Apply(Pack canvas, Pack sample, const Packed<Pack>& p) {
        const Pack moved = texel::Lerp(canvas, sample, p.step);
        return texel::Select(texel::Abs(sample - moved) <= kSnap, sample, moved);
    }
    template <class Pack>
    [[gnu::always_inline]] static Pack Apply(Pack canvas, Pack sample, const Params& p) {
        return Apply(canvas, sample, Packed<Pack>(p));
    }
};

}  // namespace engine
