/*
 * Lays out one axis as evenly spaced lines followed by growing steps, mirrors it about 0, and
 * crosses it with itself into vertices and indexed triangles.
 */
#include "platform/gpu/ground_grid.h"

#include <algorithm>

namespace platform::gpu {

std::vector<float> GroundGridLines(const GroundGridSettings& settings) {
    std::vector<float> half{0.0f};
    const float innerStep = std::max(settings.innerStep, 0.01f);
    float at = 0.0f;
    for (int i = 0; i < settings.innerSteps; ++i) {
        at += innerStep;
        half.push_back(at);
    }
    float step = innerStep;
    // Growth above 1 keeps the steps lengthening; the size limit below ends the loop even if reach
    // is still not met.
    const float growth = std::max(settings.growth, 1.0001f);
    while (at < settings.reach && half.size() < 4096) {
        step *= growth;
        at += step;
        half.push_back(at);
    }
    std::vector<float> lines;
    lines.reserve(half.size() * 2 - 1);
    // Stops before index 0, so the centre line is not doubled: {0, 1, 2} becomes -2, -1, 0, 1, 2.
    for (size_t i = half.size(); i-- > 1;) {
        lines.push_back(-half[i]);
    }
    lines.insert(lines.end(), half.begin(), half.end());
    return lines;
}

GroundGrid MakeGroundGrid(const GroundGridSettings& settings) {
    const std::vector<float> lines = GroundGridLines(settings);
    const auto n = static_cast<unsigned>(lines.size());
    GroundGrid grid;
    grid.offsets.reserve(static_cast<size_t>(n) * n);
    for (float z : lines) {
        for (float x : lines) {
            grid.offsets.emplace_back(x, 0.0f, z);
        }
    }
    grid.triangles.reserve(static_cast<size_t>(n - 1) * (n - 1) * 6);
    for (unsigned z = 0; z + 1 < n; ++z) {
        for (unsigned x = 0; x + 1 < n; ++x) {
            const unsigned a = z * n + x;
            // Both triangles wind so that their normal points to +Y; with n = 3 the first cell
            // gives 0, 3, 1 and 1, 3, 4.
            grid.triangles.insert(grid.triangles.end(), {a, a + n, a + 1, a + 1, a + n, a + n + 1});
        }
    }
    return grid;
}

}  // namespace platform::gpu
