/*
 * Builds a backdrop around a small uneven terrain and checks the geometry of its mesh. The mesh is
 * read as rings of equal vertex count, stored one after another from the map's edge outward. The
 * first ring is compared with the terrain, the last with the first for distance and with the map's
 * highest ground for height.
 */
#include "content/backdrop.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/shader_registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_fixture.h"

namespace {

constexpr float kMapSide = 128.0f;
// 33 samples leave 32 gaps, so they stand 4 m apart on the 128 m side.
constexpr int kSamples = 33;

content::Terrain SlopedTerrain() {
    content::Heightmap map;
    map.width = kSamples;
    map.depth = kSamples;
    for (int z = 0; z < kSamples; ++z) {
        for (int x = 0; x < kSamples; ++x) {
            // The last term adds uneven steps of 0 to 1200, so the edges are not straight lines.
            // The sum stays at or below 48000 + 12800 + 1200 = 62000, so the cast to 16 bits does
            // not wrap.
            map.samples.push_back(static_cast<std::uint16_t>(x * 1500 + z * 400 + (x * 7 + z * 3) % 5 * 300));
        }
    }
    return content::Terrain(std::move(map), {kMapSide, kMapSide}, 2.0f, 40.0f);
}

class BackdropTest : public testing_support::EngineFixture {};

TEST_F(BackdropTest, StartsOnTheMapsEdgeWithoutASeamAndRisesIntoHillsBeyondIt) {
    const content::Terrain terrain = SlopedTerrain();
    engine::GameObject* backdrop = nullptr;
    StartEngine({[&](engine::Scene& scene) {
        backdrop =
            content::AddBackdrop(scene, terrain, engine::Material::Create(engine::ShaderRegistry::kGround));
    }});
    ASSERT_NE(backdrop, nullptr);
    const engine::Mesh& mesh = *backdrop->GetComponent<engine::MeshFilter>()->SharedMesh();
    // Each side contributes 32 vertices, so a corner is counted once: 128 in a ring.
    const int around = 4 * (kSamples - 1);
    ASSERT_EQ(mesh.VertexCount() % around, 0);
    const float half = kMapSide * 0.5f;

    int onEdge = 0;
    for (int i = 0; i < around; ++i) {
        const glm::vec3 v = mesh.Vertices()[static_cast<size_t>(i)];
        // A vertex is on the edge when either coordinate is 64 m from the centre.
        const bool edge = std::abs(std::abs(v.x) - half) < 1e-3f || std::abs(std::abs(v.z) - half) < 1e-3f;
        onEdge += edge;
        EXPECT_NEAR(v.y, terrain.HeightAt(v.x, v.z), 1e-3f) << "the first ring is the terrain's own edge";
    }
    EXPECT_EQ(onEdge, around);

    const int rings = mesh.VertexCount() / around;
    float farHighest = -1e9f;
    for (int i = 0; i < around; ++i) {
        // Vertex i of the last ring is paired with vertex i of the first. The distance is taken in
        // x and z alone, so height cannot make up for reach, and a mesh of a single ring would
        // fail with 0.
        const glm::vec3 v = mesh.Vertices()[static_cast<size_t>((rings - 1) * around + i)];
        const glm::vec3 start = mesh.Vertices()[static_cast<size_t>(i)];
        EXPECT_GT(glm::distance(glm::vec2(v.x, v.z), glm::vec2(start.x, start.z)), 1000.0f)
            << "the land runs far past the map";
        farHighest = std::max(farHighest, v.y);
    }
    EXPECT_GT(farHighest, terrain.MaxHeight() + 40.0f) << "hills stand over the map's highest ground";
    for (const glm::vec3& n : mesh.Normals()) {
        ASSERT_GT(n.y, 0.0f) << "the land faces up";
    }
}

}  // namespace
