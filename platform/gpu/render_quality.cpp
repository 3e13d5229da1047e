/*
 * Maps a project's quality level onto a fixed table of six settings, by rounding its position
 * between the lowest and highest level to the nearest step.
 */
#include "platform/gpu/render_quality.h"

#include <algorithm>
#include <array>

namespace platform::gpu {

int QualityStep(int level, int levelCount, int steps) {
    if (levelCount <= 1) {
        // A single level has no position to scale and would divide by zero below; it takes the
        // middle, step 2 of 0..5.
        return (steps - 1) / 2;
    }
    const int clamped = std::clamp(level, 0, levelCount - 1);
    // Adding half the divisor rounds to nearest: level 1 of 3 over six steps is (5 + 1) / 2 = 3.
    const int step = (clamped * (steps - 1) + (levelCount - 1) / 2) / (levelCount - 1);
    return std::clamp(step, 0, steps - 1);
}

RenderQuality RenderQuality::ForLevel(int level, int levelCount) {
    // Six steps, spread over however many levels the project has.
    static constexpr std::array<RenderQuality, 6> kSteps = {{
        {0, 0, CanvasPrecision::Byte},
        {512, 0, CanvasPrecision::Byte},
        {1024, 0, CanvasPrecision::Half},
        {2048, 2, CanvasPrecision::Half},
        {2048, 4, CanvasPrecision::Half},
        {4096, 4, CanvasPrecision::Half},
    }};
    return kSteps[static_cast<size_t>(QualityStep(level, levelCount, static_cast<int>(kSteps.size())))];
}

}  // namespace platform::gpu
