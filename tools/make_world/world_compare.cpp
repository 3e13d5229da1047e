/*
 * Compares a stored heightmap and level JSON with freshly made ones, letting numbers differ by a
 * small step. Both functions stop at the first larger difference and add to the caller's moved
 * without resetting it, so after a failure it holds a partial count.
 */
#include "tools/make_world/world_compare.h"

#include <cmath>
#include <cstdlib>

namespace make_world {

bool NearHeights(const content::Heightmap& have, const content::Heightmap& want, int& moved,
                 std::string& why) {
    if (have.width != want.width || have.depth != want.depth) {
        why = "has another size";
        return false;
    }
    for (std::size_t i = 0; i < want.samples.size(); ++i) {
        const int step = std::abs(int(have.samples[i]) - int(want.samples[i]));
        if (step > kHeightSteps) {
            why = "has a height " + std::to_string(step) + " steps off";
            return false;
        }
        moved += step != 0;
    }
    return true;
}

bool NearLevel(const nlohmann::json& have, const nlohmann::json& want, int& moved) {
    // One float is enough to choose this branch, so an integer 12 still matches 12.01.
    if (have.is_number_float() || want.is_number_float()) {
        if (!have.is_number() || !want.is_number()) {
            return false;
        }
        const double step = std::fabs(have.get<double>() - want.get<double>());
        moved += step != 0.0;
        // The limit of 0.01001 leaves room for a double subtraction that lands just above 0.01.
        return step <= kNumberSteps;
    }
    // Equal sizes let the object loop look up want's keys alone: an extra key in have would change
    // the count.
    if (have.type() != want.type() || have.size() != want.size()) {
        return false;
    }
    if (have.is_object()) {
        for (auto it = want.begin(); it != want.end(); ++it) {
            if (!have.contains(it.key()) || !NearLevel(have[it.key()], it.value(), moved)) {
                return false;
            }
        }
        return true;
    }
    if (have.is_array()) {
        for (std::size_t i = 0; i < want.size(); ++i) {
            if (!NearLevel(have[i], want[i], moved)) {
                return false;
            }
        }
        return true;
    }
    return have == want;
}

}  // namespace make_world
