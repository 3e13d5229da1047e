#pragma once

#include "platform/gpu/gpu_resources.h"

namespace platform::gpu {

/// Which of `steps` steps quality level `level` of `levelCount` (lowest first) takes: the lowest
/// level the first step, the highest the last, the ones between spread evenly.
int QualityStep(int level, int levelCount, int steps);

/// What a quality level buys on the GPU.
struct RenderQuality {
    int shadowMapSize = 1024;  ///< 0: no shadows
    int msaaSamples = 0;       ///< 0: no multisampling
    CanvasPrecision canvasPrecision = CanvasPrecision::Half;

    constexpr bool operator==(const RenderQuality&) const = default;

    /// The choice for quality level `level` of `levelCount` (lowest first): the lowest two keep the
    /// canvas in bytes and the lowest has no shadow; multisampling from the upper half on.
    static RenderQuality ForLevel(int level, int levelCount);
};

}  // namespace platform::gpu
