#include "platform/gpu/drawing_buffer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/gpu/render_quality.h"

namespace platform::gpu {

namespace {

// Six steps, spread over the project's levels as the render quality's are. The middle step keeps
// a 19.5:9 phone page (844x390) at twice its size; the lowest draws it at its CSS size.
constexpr std::array<DrawingBufferCap, 6> kSteps = {{
    {1.0f, 0.6e6},
    {1.5f, 1.0e6},
    {2.0f, 1.6e6},
    {2.0f, 2.4e6},
    {3.0f, 3.7e6},
    {3.0f, 8.3e6},
}};
constexpr float kMinPixelRatio = 0.5f;

}  // namespace

DrawingBufferCap DrawingBufferCapForLevel(int level, int levelCount) {
    return kSteps[static_cast<size_t>(QualityStep(level, levelCount, static_cast<int>(kSteps.size())))];
}

float DrawingBufferPixelRatio(glm::ivec2 pageSize, float devicePixelRatio, int level, int levelCount) {
    const DrawingBufferCap cap = DrawingBufferCapForLevel(level, levelCount);
    // A browser that reports no ratio (or nonsense) draws one pixel per CSS pixel.
    const float device = std::isfinite(devicePixelRatio) && devicePixelRatio > 0.0f ? devicePixelRatio : 1.0f;
    float ratio = std::min(device, cap.maxPixelRatio);
    const double cssPixels = static_cast<double>(std::max(pageSize.x, 1)) * std::max(pageSize.y, 1);
    const double drawn = cssPixels * ratio * ratio;
    if (drawn > cap.maxPixels) {
        ratio = static_cast<float>(std::sqrt(cap.maxPixels / cssPixels));
    }
    return std::max(ratio, std::min(kMinPixelRatio, device));
}

}  // namespace platform::gpu
