// Writes the ten level scenes' heightmaps (content/terrain/*.png) and level files
// (content/levels/level_NN.json) from a few numbers per scene. Deterministic: the same recipe gives
// the same bytes on every machine (own hash noise, no library random distributions).
//
//   offroad_make_world <content folder>          writes every scene
//   offroad_make_world <content folder> --check  writes nothing, fails when a written file differs
//                                                 by more than another libm can move it

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "content/heightmap.h"
#include "content/level_check.h"
#include "content/terrain.h"
#include "engine/graphics/png.h"
#include "tools/make_world/world_compare.h"

namespace {

enum class Feature { Terraces, Rolling, Valley, Dunes, Ridges, Flat, Canyon, Fields, Smooth, Cones };

/// What makes one scene: its noise, its landform, its soft ground and what stands on it.
struct Recipe {
    int index;
    const char* name;
    const char* heightmap;
    std::uint32_t seed;
    int octaves;
    float amplitude;  ///< metres of the landform
    float scale;      ///< metres per cell of the broadest noise octave
    Feature feature;
    const char* softKind;
    glm::vec3 colour;
    int rocks, logs, trees, fences;
    bool wet;  ///< puddles on the routes
};

// clang-format off
const Recipe kRecipes[] = {
    {2, "Quarry", "terrain/quarry.png", 1101, 5, 38, 260, Feature::Terraces, "mud", {0.62f, 0.60f, 0.56f}, 260, 10, 20, 10, true},
    {3, "Forest Trail", "terrain/forest_trail.png", 2203, 5, 28, 220, Feature::Rolling, "mud", {0.30f, 0.36f, 0.20f}, 60, 120, 520, 0, true},
    {4, "Riverbed", "terrain/riverbed.png", 3307, 4, 22, 300, Feature::Valley, "mud", {0.50f, 0.46f, 0.38f}, 320, 60, 90, 0, true},
    {5, "Dunes", "terrain/dunes.png", 4409, 3, 26, 320, Feature::Dunes, "sand", {0.86f, 0.74f, 0.50f}, 30, 0, 0, 20, false},
    {6, "Mountain Pass", "terrain/mountain_pass.png", 5501, 6, 85, 380, Feature::Ridges, "snow", {0.45f, 0.44f, 0.40f}, 300, 20, 160, 10, false},
    {7, "Swamp", "terrain/swamp.png", 6607, 4, 6, 180, Feature::Flat, "mud", {0.28f, 0.32f, 0.20f}, 20, 180, 260, 0, true},
    {8, "Canyon", "terrain/canyon.png", 7703, 5, 45, 300, Feature::Canyon, "sand", {0.70f, 0.42f, 0.26f}, 320, 10, 10, 0, false},
    {9, "Farmland", "terrain/farmland.png", 8807, 3, 12, 360, Feature::Fields, "mud", {0.46f, 0.52f, 0.26f}, 20, 30, 90, 260, true},
    {10, "Snowfield", "terrain/snowfield.png", 9901, 4, 40, 340, Feature::Smooth, "snow", {0.90f, 0.92f, 0.95f}, 90, 20, 120, 20, false},
    {11, "Volcanic Plateau", "terrain/volcanic_plateau.png", 10007, 5, 55, 300, Feature::Cones, "sand", {0.22f, 0.20f, 0.20f}, 380, 0, 0, 0, false},
};
// clang-format on

constexpr float kMapSide = 1024.0f;
constexpr int kSamples = 257;
constexpr float kSpacing = kMapSide / (kSamples - 1);
constexpr float kRouteMargin = 70.0f;
constexpr float kCoreHalfWidth = 7.0f;
constexpr float kBlendWidth = 26.0f;
constexpr float kProfileStep = 2.0f;
/// Degrees of side slope a laid line keeps below what `levels check` allows.
constexpr float kSideSlopeMargin = 1.0f;
/// Plans of one route tried before the route before it is planned afresh, and plans per scene
/// before the generator gives up (and reports the lines that fail).
constexpr int kPlansBeforeBacktrack = 200;
constexpr size_t kMaxPlans = 4000;

/// A small counter-based hash: the same numbers everywhere.
std::uint32_t Hash(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

float Unit(std::uint32_t h) {
    return static_cast<float>(h & 0xFFFFFF) / 16777215.0f;
}

/// Deterministic random numbers for placements.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : mSeed(seed) {}
    float Next() { return Unit(Hash(mSeed, mCount++, 77)); }
    float Range(float low, float high) { return low + (high - low) * Next(); }

private:
    std::uint32_t mSeed;
    std::uint32_t mCount = 0;
};

float Smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

float ValueNoise(std::uint32_t seed, float x, float z) {
    const float fx = std::floor(x);
    const float fz = std::floor(z);
    const auto ix = static_cast<std::uint32_t>(static_cast<std::int32_t>(fx));
    const auto iz = static_cast<std::uint32_t>(static_cast<std::int32_t>(fz));
    const float tx = Smooth(x - fx);
    const float tz = Smooth(z - fz);
    const float a = Unit(Hash(seed, ix, iz));
    const float b = Unit(Hash(seed, ix + 1, iz));
    const float c = Unit(Hash(seed, ix, iz + 1));
    const float d = Unit(Hash(seed, ix + 1, iz + 1));
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * tz;
}

/// Fractal noise in 0..1.
float Fbm(const Recipe& r, float x, float z, int octaves) {
    float sum = 0.0f;
    float weight = 1.0f;
    float total = 0.0f;
    float frequency = 1.0f / r.scale;
    for (int o = 0; o < octaves; ++o) {
        sum +=
            weight * ValueNoise(r.seed + static_cast<std::uint32_t>(o) * 31u, x * frequency, z * frequency);
        total += weight;
        weight *= 0.5f;
        frequency *= 2.0f;
    }
    return sum / total;
}

/// The scene's landform before any route is cut into it, metres.
float Landform(const Recipe& r, float x, float z) {
    const float n = Fbm(r, x, z, r.octaves);
    const float A = r.amplitude;
    switch (r.feature) {
        case Feature::Terraces: {
            // Benches of a worked quarry: flat steps with steep faces between them.
            const float h = n * A * 1.6f;
            const float q = h / 7.0f;
            const float bench =
                std::floor(q) + Smooth(std::clamp((q - std::floor(q) - 0.65f) / 0.35f, 0.0f, 1.0f));
            return bench * 7.0f;
        }
        case Feature::Rolling:
            return n * A;
        case Feature::Valley: {
            // A winding river channel across the map, its banks rising either side.
            const float centre = 220.0f * std::sin(x / 170.0f) + 60.0f * std::sin(x / 53.0f);
            const float d = std::fabs(z - centre);
            const float bank = std::min(1.0f, d / 140.0f);
            return A * (0.25f * n + 0.9f * bank * bank) + 3.0f * Fbm(r, x * 3.0f, z * 3.0f, 2);
        }
        case Feature::Dunes: {
            const float wind = 0.6f;
            const float along = (x * std::cos(wind) + z * std::sin(wind)) / 45.0f + 5.0f * n;
            const float crest = 0.5f + 0.5f * std::sin(along);
            return A * (0.55f * crest * crest * crest + 0.45f * n);
        }
        case Feature::Ridges: {
            const float ridged = 1.0f - std::fabs(2.0f * n - 1.0f);
            return A * ridged * ridged + 0.2f * A * Fbm(r, x * 2.0f, z * 2.0f, 3);
        }
        case Feature::Flat:
            return A * n + 0.8f * Fbm(r, x * 6.0f, z * 6.0f, 2);
        case Feature::Canyon: {
            // A high plateau cut by winding gorges with steep walls.
            const float gorge = std::fabs(2.0f * Fbm(r, x * 0.7f, z * 0.7f, 3) - 1.0f);
            const float wall = Smooth(std::clamp((gorge - 0.06f) / 0.12f, 0.0f, 1.0f));
            return A * (0.15f * n + 0.85f * wall);
        }
        case Feature::Fields: {
            // Gentle fields, each a little terrace of its own.
            const float field = Unit(Hash(r.seed, static_cast<std::uint32_t>(std::floor(x / 90.0f) + 64),
                                          static_cast<std::uint32_t>(std::floor(z / 70.0f) + 64)));
            return A * n + 1.5f * field;
        }
        case Feature::Smooth:
            return A * Fbm(r, x, z, 3) + 2.0f * Fbm(r, x * 4.0f, z * 4.0f, 2);
        case Feature::Cones: {
            float h = 0.35f * A * n;
            for (std::uint32_t c = 0; c < 7; ++c) {
                const float cx = (Unit(Hash(r.seed, c, 1)) - 0.5f) * kMapSide * 0.9f;
                const float cz = (Unit(Hash(r.seed, c, 2)) - 0.5f) * kMapSide * 0.9f;
                const float radius = 70.0f + 90.0f * Unit(Hash(r.seed, c, 3));
                const float d = std::hypot(x - cx, z - cz) / radius;
                if (d < 1.0f) {
                    // A cone with a crater at its top.
                    const float cone = (1.0f - d) * A * 0.9f;
                    const float crater = d < 0.25f ? (0.25f - d) * A * 1.6f : 0.0f;
                    h += cone - crater;
                }
            }
            return h;
        }
    }
    return 0.0f;
}

struct Field {
    std::vector<float> h = std::vector<float>(kSamples * kSamples, 0.0f);
    float& At(int x, int z) { return h[static_cast<size_t>(z) * kSamples + x]; }
    float At(int x, int z) const { return h[static_cast<size_t>(z) * kSamples + x]; }
    float Sample(float wx, float wz) const {
        const float fx = std::clamp((wx + kMapSide * 0.5f) / kSpacing, 0.0f, kSamples - 1.001f);
        const float fz = std::clamp((wz + kMapSide * 0.5f) / kSpacing, 0.0f, kSamples - 1.001f);
        const int cx = static_cast<int>(fx);
        const int cz = static_cast<int>(fz);
        const float tx = fx - cx;
        const float tz = fz - cz;
        const float a = At(cx, cz) + (At(cx + 1, cz) - At(cx, cz)) * tx;
        const float b = At(cx, cz + 1) + (At(cx + 1, cz + 1) - At(cx, cz + 1)) * tx;
        return a + (b - a) * tz;
    }
};

/// One start's plan before heights are known: the line from the start through its checkpoints.
struct RoutePlan {
    std::vector<glm::vec2> points;  ///< start first
    float slopeLimit = 20.0f;
    float difficulty = 0.0f;
};

float DistanceToRoutes(const std::vector<RoutePlan>& plans, glm::vec2 p, size_t count);

/// Plans a start's line: a walk of checkpoints that stays inside the map and keeps clear of the
/// routes planned before it where it can.
RoutePlan PlanRoute(const Recipe& r, int start, int attempt, const std::vector<RoutePlan>& earlier) {
    const int level = (r.index - 2) * 10 + start + 1;
    RoutePlan plan;
    plan.difficulty = static_cast<float>(level - 1) / 99.0f;
    const float d = plan.difficulty;
    const float length = 250.0f + 2750.0f * d;
    const int checkpoints = 4 + static_cast<int>(std::lround(16.0f * d));
    const float segment = length / checkpoints;
    plan.slopeLimit = 20.0f + 8.0f * d;
    Dice dice(
        Hash(r.seed, static_cast<std::uint32_t>(start), 5 + static_cast<std::uint32_t>(attempt) * 1000));
    const float half = kMapSide * 0.5f - kRouteMargin;
    glm::vec2 p{dice.Range(-half * 0.8f, half * 0.8f), dice.Range(-half * 0.8f, half * 0.8f)};
    float heading = dice.Range(0.0f, 6.2831853f);
    plan.points.push_back(p);
    const float maxTurn = glm::radians(30.0f + 45.0f * d);
    auto clearance = [&](glm::vec2 from, glm::vec2 to) {
        float least = 1e30f;
        for (int k = 1; k <= 8; ++k) {
            least =
                std::min(least, DistanceToRoutes(earlier, from + (to - from) * (k / 8.0f), earlier.size()));
        }
        return least;
    };
    for (int i = 0; i < checkpoints; ++i) {
        glm::vec2 best = p;
        float bestHeading = heading;
        float bestClearance = -1.0f;
        for (int attempt = 0; attempt < 40 && bestClearance < 45.0f; ++attempt) {
            float h = heading + (i == 0 && attempt == 0 ? 0.0f : dice.Range(-maxTurn, maxTurn));
            glm::vec2 next = p + segment * glm::vec2(std::sin(h), std::cos(h));
            if (std::fabs(next.x) >= half || std::fabs(next.y) >= half) {
                // Near the edge: turn toward the middle of the map instead.
                h = std::atan2(-p.x, -p.y) + dice.Range(-0.8f, 0.8f);
                // No hairpins: at most a sharp bend of 100 degrees at a checkpoint.
                const float bend = std::remainder(h - heading, 6.2831853f);
                h = heading + std::clamp(bend, -glm::radians(100.0f), glm::radians(100.0f));
                next = glm::clamp(p + segment * glm::vec2(std::sin(h), std::cos(h)), glm::vec2(-half),
                                  glm::vec2(half));
            }
            const float clear = clearance(p, next);
            if (clear > bestClearance) {
                bestClearance = clear;
                best = next;
                bestHeading = h;
            }
        }
        heading = bestHeading;
        plan.points.push_back(best);
        p = best;
    }
    return plan;
}

float DistanceToRoutes(const std::vector<RoutePlan>& plans, glm::vec2 p, size_t count);

/// Lays one route's road into the field, after the roads laid before it: its line climbs at most
/// the route's limit and lies level across, blending back into the land beyond its edge. Where it
/// meets an earlier road it keeps that road's height, so crossing roads agree.
///
/// The profile is the mean of the deepest cut and the highest fill of that slope (no steeper than
/// it), smoothed (still no steeper), then held between the bounds the crossings set (each of them
/// no steeper either), so the whole line keeps the limit.
void LayRoad(Field& field, std::vector<float>& nearest, const std::vector<RoutePlan>& plans, size_t index) {
    const RoutePlan& plan = plans[index];
    std::vector<glm::vec2> samples;
    std::vector<float> arc;
    float total = 0.0f;
    for (size_t i = 0; i + 1 < plan.points.size(); ++i) {
        const glm::vec2 a = plan.points[i];
        const glm::vec2 b = plan.points[i + 1];
        const float length = glm::length(b - a);
        const int steps = std::max(1, static_cast<int>(std::ceil(length / kProfileStep)));
        for (int k = 0; k < steps; ++k) {
            samples.push_back(a + (b - a) * (static_cast<float>(k) / steps));
            arc.push_back(total + length * static_cast<float>(k) / steps);
        }
        total += length;
    }
    samples.push_back(plan.points.back());
    arc.push_back(total);
    const size_t n = samples.size();
    std::vector<float> raw(n);
    std::vector<bool> pinned(n);
    for (size_t i = 0; i < n; ++i) {
        raw[i] = field.Sample(samples[i].x, samples[i].y);
        pinned[i] = DistanceToRoutes(plans, samples[i], index) <= kCoreHalfWidth + 6.0f;
    }
    // A level pad to start on.
    for (size_t i = 0; i < n && arc[i] < 24.0f; ++i) {
        if (!pinned[i]) {
            raw[i] = raw[0];
        }
    }
    const float slope = std::tan(glm::radians(plan.slopeLimit - 4.0f));
    std::vector<float> profile(n);
    for (size_t i = 0; i < n; ++i) {
        float cut = 1e30f;
        float fill = -1e30f;
        for (size_t j = 0; j < n; ++j) {
            const float reach = slope * std::fabs(arc[i] - arc[j]);
            cut = std::min(cut, raw[j] + reach);
            fill = std::max(fill, raw[j] - reach);
        }
        profile[i] = 0.5f * (cut + fill);
    }
    std::vector<float> heights(n);
    const int window = 8;
    for (size_t i = 0; i < n; ++i) {
        float sum = 0.0f;
        int count = 0;
        for (int k = -window; k <= window; ++k) {
            const long j = static_cast<long>(i) + k;
            if (j >= 0 && j < static_cast<long>(n)) {
                sum += profile[static_cast<size_t>(j)];
                ++count;
            }
        }
        heights[i] = sum / count;
    }
    for (size_t i = 0; i < n; ++i) {
        float low = -1e30f;
        float high = 1e30f;
        for (size_t j = 0; j < n; ++j) {
            if (pinned[j]) {
                const float reach = slope * std::fabs(arc[i] - arc[j]);
                low = std::max(low, raw[j] - reach);
                high = std::min(high, raw[j] + reach);
            }
        }
        heights[i] = std::max(low, std::min(heights[i], high));
    }

    const float reach = kCoreHalfWidth + kBlendWidth;
    std::vector<float> best(kSamples * kSamples, 1e30f);
    std::vector<float> target(kSamples * kSamples, 0.0f);
    for (size_t i = 0; i + 1 < n; ++i) {
        const glm::vec2 a = samples[i];
        const glm::vec2 b = samples[i + 1];
        const auto cellOf = [](float v) { return static_cast<int>((v + kMapSide * 0.5f) / kSpacing); };
        const int x0 = std::max(0, cellOf(std::min(a.x, b.x) - reach));
        const int x1 = std::min(kSamples - 1, cellOf(std::max(a.x, b.x) + reach) + 1);
        const int z0 = std::max(0, cellOf(std::min(a.y, b.y) - reach));
        const int z1 = std::min(kSamples - 1, cellOf(std::max(a.y, b.y) + reach) + 1);
        const glm::vec2 ab = b - a;
        const float ab2 = std::max(glm::dot(ab, ab), 1e-6f);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                const glm::vec2 p{-kMapSide * 0.5f + x * kSpacing, -kMapSide * 0.5f + z * kSpacing};
                const float t = std::clamp(glm::dot(p - a, ab) / ab2, 0.0f, 1.0f);
                const float d = glm::length(p - (a + ab * t));
                const size_t cell = static_cast<size_t>(z) * kSamples + x;
                if (d < best[cell]) {
                    best[cell] = d;
                    target[cell] = heights[i] + (heights[i + 1] - heights[i]) * t;
                }
            }
        }
    }
    for (size_t cell = 0; cell < best.size(); ++cell) {
        // An earlier road keeps its own width whole and the ground nearer to it than to this one,
        // so a line once laid is never changed by a later road.
        if (best[cell] >= reach || best[cell] >= nearest[cell] || nearest[cell] <= kCoreHalfWidth) {
            continue;
        }
        const float w =
            best[cell] <= kCoreHalfWidth ? 1.0f : 1.0f - Smooth((best[cell] - kCoreHalfWidth) / kBlendWidth);
        field.h[cell] += (target[cell] - field.h[cell]) * w;
        nearest[cell] = best[cell];
    }
}

/// Distance from p to the nearest line of the first `count` routes.
float DistanceToRoutes(const std::vector<RoutePlan>& plans, glm::vec2 p, size_t count) {
    float best = 1e30f;
    for (size_t r = 0; r < count && r < plans.size(); ++r) {
        const RoutePlan& plan = plans[r];
        for (size_t i = 0; i + 1 < plan.points.size(); ++i) {
            const glm::vec2 a = plan.points[i];
            const glm::vec2 ab = plan.points[i + 1] - a;
            const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
            best = std::min(best, glm::length(p - (a + ab * t)));
        }
    }
    return best;
}

/// The field as the game reads it: 16-bit samples spread over its own height range.
struct Quantised {
    content::Heightmap map;
    float minHeight = 0.0f;
    float maxHeight = 0.0f;
    content::Terrain Terrain() const { return {map, {kMapSide, kMapSide}, minHeight, maxHeight}; }
};

Quantised Quantise(const Field& field) {
    const auto [low, high] = std::minmax_element(field.h.begin(), field.h.end());
    Quantised out;
    out.minHeight = std::floor(*low) - 1.0f;
    out.maxHeight = std::ceil(*high) + 1.0f;
    out.map.width = kSamples;
    out.map.depth = kSamples;
    out.map.samples.resize(field.h.size());
    for (size_t i = 0; i < field.h.size(); ++i) {
        out.map.samples[i] = static_cast<std::uint16_t>(std::lround(
            std::clamp((field.h[i] - out.minHeight) / (out.maxHeight - out.minHeight), 0.0f, 1.0f) *
            65535.0f));
    }
    return out;
}

/// Whether the terrain as shipped (its own triangles, measured as `levels check` measures) tilts
/// no more across each leg of a laid route than a vehicle holds, less the margin. Between samples
/// the triangles tilt more than the smooth surface LineKeepsLimit checks where a road meets a
/// bend, a bank or another road.
bool LineHoldsSideSlope(const content::Terrain& terrain, const RoutePlan& plan) {
    const content::RouteLimits limits;
    for (size_t i = 0; i + 1 < plan.points.size(); ++i) {
        const glm::vec2 a = plan.points[i];
        const glm::vec2 b = plan.points[i + 1];
        if (content::MeasureLeg(terrain, {a.x, 0.0f, a.y}, {b.x, 0.0f, b.y}, limits.wheelSpan).across >
            limits.maxSideSlope - kSideSlopeMargin) {
            return false;
        }
    }
    return true;
}

/// Whether a laid route's line climbs no steeper than its limit and its start is level enough.
bool LineKeepsLimit(const Field& field, const RoutePlan& plan) {
    const float limit = std::tan(glm::radians(std::min(plan.slopeLimit, 25.0f)));
    for (size_t i = 0; i + 1 < plan.points.size(); ++i) {
        const glm::vec2 a = plan.points[i];
        const glm::vec2 b = plan.points[i + 1];
        const int steps = std::max(2, static_cast<int>(glm::length(b - a) / 1.0f));
        for (int k = 0; k < steps; ++k) {
            const glm::vec2 p = a + (b - a) * (static_cast<float>(k) / steps);
            const glm::vec2 q = a + (b - a) * (static_cast<float>(k + 1) / steps);
            const float run = glm::length(q - p);
            if (std::fabs(field.Sample(q.x, q.y) - field.Sample(p.x, p.y)) > limit * run) {
                return false;
            }
            // Level across where the wheels run: at most 12 degrees between 2.5 m either side.
            const glm::vec2 across = glm::normalize(glm::vec2(b.y - a.y, a.x - b.x)) * 2.5f;
            if (std::fabs(field.Sample(p.x + across.x, p.y + across.y) -
                          field.Sample(p.x - across.x, p.y - across.y)) >
                5.0f * std::tan(glm::radians(12.0f))) {
                return false;
            }
        }
    }
    const glm::vec2 o = plan.points[0];
    const float d = 2.0f;
    const float dx = field.Sample(o.x + d, o.y) - field.Sample(o.x - d, o.y);
    const float dz = field.Sample(o.x, o.y + d) - field.Sample(o.x, o.y - d);
    return std::hypot(dx, dz) / (2.0f * d) < std::tan(glm::radians(8.0f));
}

double Round(float value) {
    return std::round(static_cast<double>(value) * 100.0) / 100.0;
}
nlohmann::json Json(const glm::vec3& v) {
    return {Round(v.x), Round(v.y), Round(v.z)};
}

glm::vec3 OnGround(const content::Terrain& terrain, glm::vec2 p, float lift) {
    return {p.x, terrain.HeightAt(p.x, p.y) + lift, p.y};
}

/// A point a share of the way along a route's line.
glm::vec2 AlongRoute(const RoutePlan& plan, float share) {
    std::vector<float> lengths;
    float total = 0.0f;
    for (size_t i = 0; i + 1 < plan.points.size(); ++i) {
        lengths.push_back(glm::length(plan.points[i + 1] - plan.points[i]));
        total += lengths.back();
    }
    float wanted = share * total;
    for (size_t i = 0; i < lengths.size(); ++i) {
        if (wanted <= lengths[i] || i + 1 == lengths.size()) {
            const float t = lengths[i] > 0.0f ? std::clamp(wanted / lengths[i], 0.0f, 1.0f) : 0.0f;
            return plan.points[i] + (plan.points[i + 1] - plan.points[i]) * t;
        }
        wanted -= lengths[i];
    }
    return plan.points.back();
}

struct Written {
    std::vector<std::uint8_t> png;
    std::string json;
    std::vector<std::string> problems;
    std::vector<float> routeLengths;
};

Written MakeScene(const Recipe& r) {
    Field field;
    for (int z = 0; z < kSamples; ++z) {
        for (int x = 0; x < kSamples; ++x) {
            field.At(x, z) = Landform(r, -kMapSide * 0.5f + x * kSpacing, -kMapSide * 0.5f + z * kSpacing);
        }
    }
    // Each route is laid over the roads before it; a route whose line comes out too steep (where
    // it runs along an earlier road's bank) is planned afresh.
    // When one keeps failing among the roads before it, the route before it is planned afresh too
    // (its next plan), and the failing one tried again over that.
    std::vector<RoutePlan> plans;
    struct Laid {
        Field field;
        std::vector<float> nearest;
    };
    std::vector<Laid> before{{field, std::vector<float>(kSamples * kSamples, 1e30f)}};
    std::vector<int> attempts(10, 0);
    std::vector<int> tries(10, 0);
    for (size_t s = 0, total = 0; s < 10 && total < kMaxPlans; ++total) {
        Laid next = before[s];
        plans.resize(s);
        plans.push_back(PlanRoute(r, static_cast<int>(s), attempts[s], plans));
        LayRoad(next.field, next.nearest, plans, s);
        // The new road must keep its own line and leave every earlier one as it was checked.
        // The new line first: it is the one that fails most often.
        bool kept = LineKeepsLimit(next.field, plans.back());
        for (size_t p = 0; p + 1 < plans.size() && kept; ++p) {
            kept = LineKeepsLimit(next.field, plans[p]);
        }
        if (kept) {
            const content::Terrain terrain = Quantise(next.field).Terrain();
            kept = LineHoldsSideSlope(terrain, plans.back());
            for (size_t p = 0; p + 1 < plans.size() && kept; ++p) {
                kept = LineHoldsSideSlope(terrain, plans[p]);
            }
        }
        ++tries[s];
        ++attempts[s];
        if (kept) {
            before.resize(s + 1);
            before.push_back(std::move(next));
            ++s;
        } else if (s > 0 && tries[s] % kPlansBeforeBacktrack == 0) {
            --s;
        }
    }
    field = before.back().field;
    for (size_t s = 0; s < 10; ++s) {
        if (tries[s] > 1) {
            std::cerr << r.name << ": start " << s + 1 << " planned " << tries[s] << " times\n";
        }
    }
    const Quantised quantised = Quantise(field);
    const float minHeight = quantised.minHeight;
    const float maxHeight = quantised.maxHeight;
    Written out;
    out.png = content::EncodeHeightmap(quantised.map);
    const content::Terrain terrain = quantised.Terrain();

    nlohmann::json level;
    level["name"] = r.name;
    level["terrain"] = {{"heightmap", r.heightmap},
                        {"size", {kMapSide, kMapSide}},
                        {"height", {minHeight, maxHeight}},
                        {"colour", {Round(r.colour.x), Round(r.colour.y), Round(r.colour.z)}}};
    level["checkpointSize"] = {14, 8, 14};
    level["pickupRadius"] = 1.5;

    nlohmann::json obstacles = nlohmann::json::array();
    Dice dice(Hash(r.seed, 99, 99));
    auto scatter = [&](const char* kind, int count, glm::vec3 low3, glm::vec3 high3, float clearance) {
        for (int i = 0, tries = 0; i < count && tries < count * 20; ++tries) {
            const glm::vec2 p{dice.Range(-480.0f, 480.0f), dice.Range(-480.0f, 480.0f)};
            const glm::vec3 size{dice.Range(low3.x, high3.x), dice.Range(low3.y, high3.y),
                                 dice.Range(low3.z, high3.z)};
            if (DistanceToRoutes(plans, p, plans.size()) < clearance + 0.5f * std::max(size.x, size.z)) {
                continue;
            }
            obstacles.push_back({{"kind", kind},
                                 {"position", Json(OnGround(terrain, p, 0.0f))},
                                 {"size", Json(size)},
                                 {"yaw", Round(dice.Range(-180.0f, 180.0f))}});
            ++i;
        }
    };
    // Far from the lines the land is strewn; beside them stand a few a driver must pick a way past.
    scatter("rock", r.rocks, {0.8f, 0.6f, 0.8f}, {3.5f, 2.2f, 3.5f}, 9.0f);
    scatter("log", r.logs, {0.5f, 0.5f, 4.0f}, {0.9f, 0.9f, 9.0f}, 10.0f);
    scatter("tree", r.trees, {2.5f, 6.0f, 2.5f}, {5.0f, 14.0f, 5.0f}, 10.0f);
    scatter("fence", r.fences, {0.2f, 1.2f, 6.0f}, {0.3f, 1.5f, 14.0f}, 10.0f);
    level["obstacles"] = obstacles;

    nlohmann::json starts = nlohmann::json::array();
    for (int s = 0; s < 10; ++s) {
        const RoutePlan& plan = plans[static_cast<size_t>(s)];
        const float d = plan.difficulty;
        nlohmann::json start;
        const glm::vec2 origin = plan.points[0];
        const glm::vec2 first = plan.points[1] - origin;
        start["position"] = Json(OnGround(terrain, origin, 0.6f));
        start["rotation"] = {0.0, Round(glm::degrees(std::atan2(first.x, first.y))), 0.0};
        nlohmann::json route = nlohmann::json::array();
        nlohmann::json coins = nlohmann::json::array();
        float length = 0.0f;
        for (size_t i = 1; i < plan.points.size(); ++i) {
            route.push_back(Json(OnGround(terrain, plan.points[i], 2.0f)));
            const glm::vec2 a = plan.points[i - 1];
            const glm::vec2 b = plan.points[i];
            length += glm::length(b - a);
            for (float t : {0.35f, 0.7f}) {
                coins.push_back(Json(OnGround(terrain, a + (b - a) * t, 0.8f)));
            }
        }
        out.routeLengths.push_back(length);
        start["route"] = route;
        start["coins"] = coins;
        start["adToken"] = Json(OnGround(terrain, AlongRoute(plan, 0.55f), 0.8f));
        // Soft ground on the line: one short patch on the gentlest levels, more and longer ones
        // as the levels grow; the first start of a scene keeps its patch short for the slowest vehicle.
        nlohmann::json soft = nlohmann::json::array();
        const int patches = 1 + static_cast<int>(std::lround(3.0f * d));
        const float side = s == 0 ? 9.0f : 9.0f + 11.0f * d;
        for (int k = 0; k < patches; ++k) {
            // The first lies on the first stretch, met once the vehicle is rolling; the others
            // spread along the rest of the route.
            const float share = k == 0 ? 45.0f / length : (k + 0.5f) / (patches + 0.2f);
            const glm::vec2 p = AlongRoute(plan, share);
            soft.push_back({{"kind", r.softKind},
                            {"position", Json(OnGround(terrain, p, 0.0f))},
                            {"size", {Round(side), Round(side)}}});
        }
        start["softGround"] = soft;
        nlohmann::json puddles = nlohmann::json::array();
        if (r.wet) {
            puddles.push_back(Json(OnGround(terrain, AlongRoute(plan, 0.2f), 0.0f)));
            if (d > 0.3f) {
                puddles.push_back(Json(OnGround(terrain, AlongRoute(plan, 0.8f), 0.0f)));
            }
        }
        start["puddles"] = puddles;
        starts.push_back(start);
    }
    level["starts"] = starts;
    out.json = level.dump(1) + "\n";

    std::string error;
    std::optional<content::LevelLayout> layout = content::ParseLevelText(out.json, "check", error);
    if (!layout) {
        out.problems.push_back(error);
    } else {
        out.problems = content::CheckLevelOnTerrain(*layout, terrain, "check");
    }
    return out;
}

std::span<const std::uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// Whether the committed heightmap file holds what the recipe made, up to libm's last bits.
bool NearHeightmapFile(const std::string& path, const std::vector<std::uint8_t>& made, int& moved,
                       std::string& why) {
    const std::string text = FileText(path);
    std::string error;
    const std::optional<content::Heightmap> have = content::DecodeHeightmap(AsBytes(text), path, error);
    const std::optional<content::Heightmap> want = content::DecodeHeightmap(made, path, error);
    if (!have || !want) {
        why = error.empty() ? "cannot be read" : error;
        return false;
    }
    return make_world::NearHeights(*have, *want, moved, why);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: offroad_make_world <content folder> [--check]\n";
        return 2;
    }
    const std::string dir = argv[1];
    const bool check = argc > 2 && std::string(argv[2]) == "--check";
    int failures = 0;
    for (const Recipe& r : kRecipes) {
        Written scene = MakeScene(r);
        char levelName[32];
        std::snprintf(levelName, sizeof levelName, "levels/level_%02d.json", r.index);
        const std::string png(scene.png.begin(), scene.png.end());
        const std::string pngPath = dir + "/" + r.heightmap;
        const std::string levelPath = dir + "/" + levelName;
        for (const std::string& problem : scene.problems) {
            std::cerr << r.name << ": " << problem << "\n";
        }
        failures += static_cast<int>(scene.problems.size());
        if (check) {
            int movedHeights = 0;
            int movedNumbers = 0;
            std::string why;
            const nlohmann::json committed = nlohmann::json::parse(FileText(levelPath), nullptr, false);
            if (!NearHeightmapFile(pngPath, scene.png, movedHeights, why)) {
                std::cerr << r.name << ": the committed heightmap is not what the recipe makes: it " << why
                          << "\n";
                ++failures;
            } else if (committed.is_discarded() ||
                       !make_world::NearLevel(committed, nlohmann::json::parse(scene.json), movedNumbers)) {
                std::cerr << r.name << ": the committed level file differs from what the recipe makes\n";
                ++failures;
            } else if (movedHeights + movedNumbers > 0) {
                std::cout << r.name << ": as committed up to this libm's last bits (" << movedHeights
                          << " heights a step off, " << movedNumbers << " numbers a hundredth off)\n";
            }
            continue;
        }
        std::string error;
        if (!engine::Png::WriteFile(pngPath, scene.png, &error) ||
            !engine::Png::WriteFile(levelPath, AsBytes(scene.json), &error)) {
            std::cerr << r.name << ": " << error << "\n";
            ++failures;
            continue;
        }
        std::cout << r.name << ": routes";
        for (float length : scene.routeLengths) {
            std::cout << " " << static_cast<int>(length);
        }
        std::cout << " m\n";
    }
    return failures == 0 ? 0 : 1;
}
