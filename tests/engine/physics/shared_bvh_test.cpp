#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_entries.h"
#include "engine/physics/shared_bvh.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "tests/support/physics_fixture.h"

using namespace engine;

namespace {

// A flat grid of side n quads, one unit each, in the xz plane from the origin.
struct Grid {
    std::vector<glm::vec3> positions;
    std::vector<int> indices;
};
Grid MakeGrid(int n) {
    Grid grid;
    for (int z = 0; z <= n; ++z) {
        for (int x = 0; x <= n; ++x)
            grid.positions.push_back({float(x), 0.0f, float(z)});
    }
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            const int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            grid.indices.insert(grid.indices.end(), {a, c, b, b, c, d});
        }
    }
    return grid;
}

std::shared_ptr<btOptimizedBvh> TreeOf(Grid& grid) {
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(grid.indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(grid.indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(grid.positions.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(grid.positions.data());
    part.m_vertexStride = sizeof(glm::vec3);
    btTriangleIndexVertexArray mesh;
    mesh.addIndexedMesh(part, PHY_INTEGER);
    return detail::SharedBvh(grid.positions, grid.indices, mesh);
}

using SharedBvhTest = testing_support::PhysicsFixture;

}  // namespace

TEST(SharedBvh, ALargeMeshOfTheSameDataFindsTheKeptTreeAndAnyChangeBuildsItsOwn) {
    Grid large = MakeGrid(64);  // 8192 triangles: kept
    Grid same = large;
    Grid moved = large;
    moved.positions[100].y = 0.5f;
    Grid small = MakeGrid(8);  // 128 triangles: built every time
    Grid smallAgain = small;
    EXPECT_EQ(TreeOf(large), TreeOf(same));
    EXPECT_NE(TreeOf(large), TreeOf(moved));
    EXPECT_NE(TreeOf(small), TreeOf(smallAgain));
}

// Two colliders of one large mesh share its tree at different poses: each must still be hit where
// it stands, with its own triangle and texture coordinates.
TEST_F(SharedBvhTest, CollidersSharingATreeAreEachHitWhereTheyStand) {
    StartEngine({[](Scene& s) {
        Grid grid = MakeGrid(64);
        std::vector<glm::vec2> uv;
        for (const glm::vec3& p : grid.positions)
            uv.push_back({p.x / 64.0f, p.z / 64.0f});
        for (const float height : {0.0f, 10.0f}) {
            GameObject* o = s.CreateObject(height == 0.0f ? "low" : "high");
            o->GetTransform()->SetPosition({height * 10.0f, height, 0.0f});
            o->AddComponent<MeshCollider>()->SetMeshData(grid.positions, grid.indices, uv);
        }
    }});
    Steps(1);
    struct Case {
        glm::vec3 origin;
        const char* expected;
        float distance;
        glm::vec2 uv;
    };
    for (const Case& c : {Case{{16.5f, 5.0f, 32.25f}, "low", 5.0f, {16.5f / 64.0f, 32.25f / 64.0f}},
                          Case{{116.5f, 15.0f, 8.75f}, "high", 5.0f, {16.5f / 64.0f, 8.75f / 64.0f}}}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.origin, {0.0f, -1.0f, 0.0f}, hit)) << c.expected;
        EXPECT_EQ(hit.GetGameObject()->Name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-4f);
        EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-4f);
    }
}
