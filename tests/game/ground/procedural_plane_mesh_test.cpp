/*
 * Checks the vertex order, winding, size limits and logging of GeneratePlaneMesh on small planes
 * whose results can be worked out by hand. Settings are given as length (along z), width (along x)
 * and vertices per side. The last case uses a larger, non-square plane to test the index list as a
 * whole.
 */
#include "game/ground/procedural_plane_mesh.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/log.h"

namespace {

using game::GeneratePlaneMesh;

TEST(ProceduralPlaneMesh, TwoByTwoLayout) {
    const engine::Mesh mesh = GeneratePlaneMesh({4.0f, 2.0f, 2});
    EXPECT_EQ(mesh.Vertices(), (std::vector<glm::vec3>{{-1, 0, -2}, {1, 0, -2}, {-1, 0, 2}, {1, 0, 2}}));
    EXPECT_EQ(mesh.Uvs(), (std::vector<glm::vec2>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    // Seen from above, both triangles wind so that their normals point to +y; the quad's corners
    // are start + res, start + 1, start, then start + res, start + res + 1, start + 1.
    EXPECT_EQ(mesh.Triangles(), (std::vector<int>{2, 1, 0, 2, 3, 1}));
    for (const glm::vec3& n : mesh.Normals()) {
        EXPECT_EQ(n, glm::vec3(0, 1, 0)) << "recomputed normals of a flat plane point up";
    }
    EXPECT_EQ(mesh.Bounds().center, glm::vec3(0));
    EXPECT_EQ(mesh.Bounds().extents, glm::vec3(1, 0, 2));
}

TEST(ProceduralPlaneMesh, ThreeByThreeHasItsMiddleAtTheOrigin) {
    const engine::Mesh mesh = GeneratePlaneMesh({1.0f, 1.0f, 3});
    ASSERT_EQ(mesh.VertexCount(), 9);
    // Three vertices per side give 2 × 2 quads, hence 8 triangles.
    EXPECT_EQ(mesh.Triangles().size(), 8u * 3u);
    EXPECT_EQ(mesh.Vertices()[4], glm::vec3(0));
    EXPECT_EQ(mesh.Uvs()[4], glm::vec2(0.5f));
    EXPECT_EQ(mesh.Vertices()[8], glm::vec3(0.5f, 0, 0.5f));
    // Quad 3 (the last) starts at vertex 4.
    EXPECT_EQ(std::vector<int>(mesh.Triangles().end() - 6, mesh.Triangles().end()),
              (std::vector<int>{7, 5, 4, 7, 8, 5}));
}

TEST(ProceduralPlaneMesh, SmallOrBadValuesAreRaised) {
    struct Case {
        const char* what;
        game::PlaneMeshSettings settings;
        int vertices;
        float length;
        float width;
        bool warned;
    };
    // Finite values below the minimum are raised silently, while NaN and infinity fall back to 1
    // with one warning.
    const Case cases[] = {
        {"length 0.2 is 1", {0.2f, 3.0f, 2}, 4, 1.0f, 3.0f, false},
        {"width 0 is 1", {2.0f, 0.0f, 2}, 4, 2.0f, 1.0f, false},
        {"resX 1 is 2", {1.0f, 1.0f, 1}, 4, 1.0f, 1.0f, false},
        {"resX 0 is 2", {1.0f, 1.0f, 0}, 4, 1.0f, 1.0f, false},
        {"resX -5 is 2", {1.0f, 1.0f, -5}, 4, 1.0f, 1.0f, false},
        {"NaN length is 1", {std::nanf(""), 1.0f, 2}, 4, 1.0f, 1.0f, true},
        {"infinite width is 1", {1.0f, INFINITY, 2}, 4, 1.0f, 1.0f, true},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps one case's warning out of the next count.
        engine::LogCapture capture;
        const engine::Mesh mesh = GeneratePlaneMesh(c.settings);
        EXPECT_EQ(mesh.VertexCount(), c.vertices) << c.what;
        EXPECT_EQ(mesh.Triangles().size(), 6u) << c.what;
        EXPECT_EQ(mesh.Bounds().extents, glm::vec3(c.width / 2, 0, c.length / 2)) << c.what;
        EXPECT_EQ(capture.CountLevel(engine::LogLevel::Warning), c.warned ? 1 : 0) << c.what;
    }
}

TEST(ProceduralPlaneMesh, EveryVertexIsUsedAndEveryTriangleFacesUp) {
    // 49 vertices and 72 triangles. Vertex 0 belongs to a single triangle, so one use is the least
    // that can be asked of a vertex.
    const engine::Mesh mesh = GeneratePlaneMesh({3.0f, 5.0f, 7});
    std::vector<int> uses(mesh.VertexCount(), 0);
    const auto& v = mesh.Vertices();
    const auto& t = mesh.Triangles();
    for (std::size_t i = 0; i < t.size(); i += 3) {
        ++uses[t[i]];
        ++uses[t[i + 1]];
        ++uses[t[i + 2]];
        const glm::vec3 n = engine::Mesh::FaceNormal(v[t[i]], v[t[i + 1]], v[t[i + 2]]);
        // Reversing two indices of a triangle would turn its normal to -y.
        EXPECT_GT(n.y, 0.0f) << "triangle " << i / 3;
    }
    for (int u : uses) {
        EXPECT_GT(u, 0);
    }
}

}  // namespace
