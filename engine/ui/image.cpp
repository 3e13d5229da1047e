/*
 * Bounds the fill on writing; NaN is tested first because std::clamp would return it unchanged.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Image::SetFillAmount(float fill) {
    mFillAmount = std::isnan(fill) ? 0.0f : std::clamp(fill, 0.0f, 1.0f);
}

}  // namespace engine
