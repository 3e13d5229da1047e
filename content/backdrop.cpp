/*
 * Builds the land beyond the map as one mesh of closed rings. AddBackdrop walks the terrain's edge
 * samples once around, then pushes that loop outward ring by ring, each sample along its own ray
 * from the origin, so every ring has the same vertex count and neighbouring rings join by index
 * alone. HillNoise supplies the relief; its weight is zero on the first rings and grows with
 * distance, which lets the land leave the map at the edge's own height.
 */
#include "content/backdrop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace content {
namespace {

// Distances of the rings past the edge as shares of the reach: dense near the map, where the land
// is seen closely, sparse in the haze.
constexpr float kRings[] = {0.0f, 0.004f, 0.012f, 0.03f, 0.06f, 0.11f, 0.19f, 0.3f, 0.45f, 0.65f, 1.0f};

/// Smooth noise in 0..1 along the ring (wrapping at `period`) and outward.
float HillNoise(float along, float out, float period, unsigned seed) {
    // Hashes a lattice point to 0..1 from its low 16 bits. The arithmetic is unsigned because it
    // is meant to overflow, and unsigned overflow wraps by definition.
    auto hash = [seed](int a, int b) {
        std::uint32_t h = static_cast<std::uint32_t>(a) * 374761393u +
                          static_cast<std::uint32_t>(b) * 668265263u + seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
    };
    float total = 0.0f;
    float weight = 0.0f;
    float amplitude = 1.0f;
    for (int octave = 0; octave < 4; ++octave) {
        // Each octave doubles the cells around the ring (6, 12, 24, 48) and halves the amplitude,
        // so the finer bumps are also the lower ones.
        const int cells = 6 << octave;
        const float x = along / period * static_cast<float>(cells);
        const float y = out * static_cast<float>(cells) * 0.25f;
        const int x0 = static_cast<int>(std::floor(x));
        const int y0 = static_cast<int>(std::floor(y));
        float tx = x - static_cast<float>(x0);
        float ty = y - static_cast<float>(y0);
        // Smoothstep flattens the blend at both cell borders, so no crease shows along the lattice
        // lines.
        tx = tx * tx * (3.0f - 2.0f * tx);
        ty = ty * ty * (3.0f - 2.0f * ty);
        // Only the index along the ring wraps: in the first octave cell 6 reads cell 0 again, so
        // the hills meet where the loop closes. The added `cells` keeps a negative index in range.
        auto at = [&](int a, int b) { return hash(((a % cells) + cells) % cells, b); };
        const float top = std::lerp(at(x0, y0), at(x0 + 1, y0), tx);
        const float bottom = std::lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
        total += amplitude * std::lerp(top, bottom, ty);
        weight += amplitude;
        amplitude *= 0.5f;
    }
    // The amplitudes add up to 1.875; dividing by their sum brings the result back to 0..1.
    return total / weight;
}

}  // namespace

engine::GameObject* AddBackdrop(engine::Scene& scene, const Terrain& terrain,
                                std::shared_ptr<engine::Material> material,
                                const BackdropSettings& settings) {
    const Heightmap& map = terrain.Map();
    // The edge samples in order around the map: along -z, +x, +z and -x edges.
    std::vector<glm::ivec2> edge;
    // Each side stops one sample short of its corner, which the next side then adds, so no sample
    // appears twice. A 3 by 3 map gives 8 samples.
    for (int x = 0; x < map.width - 1; ++x) {
        edge.push_back({x, 0});
    }
    for (int z = 0; z < map.depth - 1; ++z) {
        edge.push_back({map.width - 1, z});
    }
    for (int x = map.width - 1; x > 0; --x) {
        edge.push_back({x, map.depth - 1});
    }
    for (int z = map.depth - 1; z > 0; --z) {
        edge.push_back({0, z});
    }
    const int around = static_cast<int>(edge.size());
    constexpr int kRingCount = static_cast<int>(sizeof kRings / sizeof kRings[0]);
    const float period = static_cast<float>(around);
    const float ridge = terrain.MaxHeight() + settings.hillHeight;
    std::vector<glm::vec3> positions;
    positions.reserve(static_cast<size_t>(around * kRingCount));
    for (int ring = 0; ring < kRingCount; ++ring) {
        const float share = kRings[ring];
        const float out = share * settings.reach;
        // Near the map the land keeps the edge's height; the hills take over further out.
        const float hills = std::clamp((share - 0.03f) / 0.4f, 0.0f, 1.0f);
        for (int i = 0; i < around; ++i) {
            const glm::vec3 start =
                terrain.SamplePosition(edge[static_cast<size_t>(i)].x, edge[static_cast<size_t>(i)].y);
            // Samples move away from the origin rather than square to their side, so the corners
            // fan out without a gap. A sample on the origin has no direction and normalizing it
            // would give NaN, hence the fixed one.
            const glm::vec2 flat{start.x, start.z};
            const glm::vec2 away = glm::length(flat) > 0.0f ? glm::normalize(flat) : glm::vec2(1.0f, 0.0f);
            const glm::vec2 p = flat + away * out;
            const float noise = HillNoise(static_cast<float>(i), share * 4.0f, period, settings.seed);
            // Squaring the noise keeps most land low with few tall peaks: noise 0.5 gives 0.25 +
            // 0.75 * 0.25, about 0.44 of the way from the lowest ground to the ridge.
            const float hillHeight = std::lerp(terrain.MinHeight(), ridge, 0.25f + 0.75f * noise * noise);
            const float smoothEdge = std::lerp(start.y, 0.5f * (start.y + terrain.MaxHeight()), hills * 0.5f);
            positions.push_back(
                {p.x, std::lerp(smoothEdge, hillHeight, hills * hills * (3.0f - 2.0f * hills)), p.y});
        }
    }
    std::vector<int> triangles;
    triangles.reserve(static_cast<size_t>(around * (kRingCount - 1) * 6));
    for (int ring = 0; ring + 1 < kRingCount; ++ring) {
        for (int i = 0; i < around; ++i) {
            const int a = ring * around + i;
            // The modulo joins the last sample of a ring to its first; c and d are the same two
            // samples one ring further out.
            const int b = ring * around + (i + 1) % around;
            const int c = a + around;
            const int d = b + around;
            triangles.insert(triangles.end(), {a, b, c, b, d, c});
        }
    }
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetVertices(std::move(positions));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    engine::GameObject* object = scene.CreateObject("Backdrop");
    object->AddComponent<engine::MeshFilter>()->SetSharedMesh(std::move(mesh));
    object->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::move(material));
    return object;
}

}  // namespace content
