#pragma once

#include "engine/graphics/texel4.h"

namespace engine {

class Material;

/// The drawing brush's per-pixel function. The graphic's alpha is the shape of the mark, its
/// brightness how light the mark is. Where the graphic covers (alpha × "_Opacity"), the canvas
/// moves toward a mark of depth "_Height", darkening 1 − brightness, wetness "_Wetness" and full
/// coverage, but never toward shallower, lighter, drier or less covered ground than it already is.
struct FurrowBrush {
    struct Params {
        float opacity = 1.0f;
        float height = 0.5f;
        float wetness = 0.0f;
    };

    static Params Prepare(const Material& material);

    /// The parameters in the lanes of a pack, made once per loop rather than once per texel.
    template <class Pack>
    struct Packed {
        explicit Packed(const Params& p)
            : opacity(texel::SplatPack<Pack>(p.opacity)),
              mark(texel::Repeat<Pack>(p.height, 0.0f, p.wetness, 1.0f)) {}
        Pack opacity;
        Pack mark;  // the mark's depth, wetness and coverage; lane 1 (darkening) comes per texel
    };

    /// Per texel; `Pack` is Texel4 or Texel8 (two texels), which give the same bits per texel.
    template <class Pack>
    [[gnu::always_inline]] static Pack Apply(Pack canvas, Pack sample, const Packed<Pack>& p) {
        const Pack k = texel::Clamp01(texel::Broadcast<3>(sample) * p.opacity);
        // Weights near the usual luma ones that sum to exactly 1, so white is exactly unmarked.
        const Pack weighted = sample * texel::Repeat<Pack>(0.25f, 0.625f, 0.125f, 0.0f);
        // Only lane 1 of the brightness is used: (r + g) + b there, in the order of a scalar sum.
        const Pack brightness =
            (texel::Shuffle<0, 0, 2, 3>(weighted) + weighted) + texel::Shuffle<2, 2, 2, 3>(weighted);
        const Pack mark = texel::Blend<0, 1, 0, 0>(p.mark, 1.0f - brightness);
        return texel::Lerp(canvas, texel::Max(mark, canvas), k);
    }
    template <class Pack>
    [[gnu::always_inline]] static Pack Apply(Pack canvas, Pack sample, const Params& p) {
        return Apply(canvas, sample, Packed<Pack>(p));
    }
};

}  // namespace engine
