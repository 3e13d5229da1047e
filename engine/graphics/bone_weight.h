#pragma once

#include <array>

namespace engine {

/// How one vertex follows the bones of a skinned mesh: up to four bone indices and their weights.
/// Influences with a weight of 0 or an index outside the bone list are skipped; the others are
/// normalised by their sum, so weights need not add up to 1.
struct BoneWeight {
    std::array<int, 4> boneIndex{0, 0, 0, 0};
    std::array<float, 4> weight{0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace engine
