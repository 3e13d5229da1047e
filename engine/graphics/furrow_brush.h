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

    static Texel4 Apply(Texel4 canvas, Texel4 sample, const Params& p) {
        const Texel4 k = texel::Clamp01(texel::Splat(sample[3] * p.opacity));
        // Weights near the usual luma ones that sum to exactly 1, so white is exactly unmarked.
        const float brightness = sample[0] * 0.25f + sample[1] * 0.625f + sample[2] * 0.125f;
        const Texel4 mark{p.height, 1.0f - brightness, p.wetness, 1.0f};
        return texel::Lerp(canvas, texel::Max(mark, canvas), k);
    }
};

}  // namespace engine
