/*
 * Builds value noise on a small lattice of random values per channel, then blends the four nearest
 * lattice values for every texel. One generator state feeds both channels in turn, so the green
 * lattice depends on how many values red drew before it.
 */
#include "platform/gpu/grain_noise.h"

#include <cstddef>
#include <cstdint>

namespace platform::gpu {

std::vector<unsigned char> MakeGrainNoise(int side) {
    std::vector<unsigned char> grain(static_cast<size_t>(side) * side * 4);
    std::uint32_t state = 12345u;
    auto random = [&state] {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, giving values from 0 up to but not including 1.
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    for (int channel = 0; channel < 2; ++channel) {
        const int cells = channel == 0 ? 8 : 32;
        std::vector<float> lattice(static_cast<size_t>(cells) * cells);
        for (float& v : lattice) {
            v = random();
        }
        // Wrapping makes the picture tile: with side 128 and 8 cells, x = 127 lies in cell 7 and
        // blends toward cell 8, which is cell 0.
        auto at = [&](int x, int y) {
            return lattice[static_cast<size_t>(((y % cells) + cells) % cells * cells +
                                               ((x % cells) + cells) % cells)];
        };
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const float fx = static_cast<float>(x) * cells / side;
                const float fy = static_cast<float>(y) * cells / side;
                const int ix = static_cast<int>(fx);
                const int iy = static_cast<int>(fy);
                float tx = fx - ix;
                float ty = fy - iy;
                tx = tx * tx * (3.0f - 2.0f * tx);
                ty = ty * ty * (3.0f - 2.0f * ty);
                const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
                const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
                // Blue and alpha keep the zero the vector started with.
                grain[(static_cast<size_t>(y) * side + x) * 4 + channel] =
                    static_cast<unsigned char>(255.0f * (top + (bottom - top) * ty));
            }
        }
    }
    return grain;
}

}  // namespace platform::gpu
