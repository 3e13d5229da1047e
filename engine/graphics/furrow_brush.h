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

    /// Per texel; `Pack` is Texel4 or Texel8 (two texels), which give the same bits per texel.
    template <class Pack>
    [[gnu::always_inline]] static Pack Apply(Pack canvas, Pack sample, const Params& p) {
        const Pack k = texel::Clamp01(texel::Broadcast<3>(sample) * p.opacity);
        // Weights near the usual luma ones that sum to exactly 1, so white is exactly unmarked.
        const Pack weighted = sample * texel::Repeat<Pack>(0.25f, 0.625f, 0.125f, 0.0f);
        const Pack brightness =
            texel::Broadcast<0>(weighted) + texel::Broadcast<1>(weighted) + texel::Broadcast<2>(weighted);
        const Pack mark =
            texel::Select(texel::Repeat<Pack>(0.0f, 1.0f, 0.0f, 0.0f) != 0.0f, 1.0f - brightness,
                          texel::Repeat<Pack>(p.height, 0.0f, p.wetness, 1.0f));
        return texel::Lerp(canvas, texel::Max(mark, canvas), k);
    }
};

}  // namespace engine
