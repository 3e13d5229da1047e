/*
 * Checks the search tree that the engine builds for a triangle mesh and lets meshes of equal data
 * share. Plain vectors of positions and indices are wrapped as a Bullet mesh without copying, then
 * passed to detail::SharedBvh beside that mesh. One test compares bounds and tree with what a
 * Bullet shape builds unaided, the next compares tree pointers to see when a tree is reused, and
 * the last casts rays at two placed colliders in a running scene. The vectors must stay alive and
 * unresized while a Bullet mesh points into them.
 */
#include <cmath>
#include <cstring>
#include <random>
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
            // Vertices are numbered row by row, n + 1 to a row. With n = 2, the quad at x = 1, z =
            // 0 has a = 1, b = 2, c = 4, d = 5.
            const int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            // Both triangles are wound so that their normals point up (+y), towards the rays cast
            // down in the last test.
            grid.indices.insert(grid.indices.end(), {a, c, b, b, c, d});
        }
    }
    return grid;
}

// The index stride spans a whole triangle, not one index. The index type is not set here: callers
// give it to addIndexedMesh as PHY_INTEGER.
btIndexedMesh PartOf(const Grid& grid) {
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(grid.indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(grid.indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(grid.positions.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(grid.positions.data());
    part.m_vertexStride = sizeof(glm::vec3);
    return part;
}

// The mesh wrapper dies on return while the tree lives on, which works because a built tree holds
// nodes and triangle numbers, not a pointer to the mesh.
std::shared_ptr<btOptimizedBvh> TreeOf(Grid& grid) {
    btTriangleIndexVertexArray mesh;
    mesh.addIndexedMesh(PartOf(grid), PHY_INTEGER);
    return detail::SharedBvh(grid.positions, grid.indices, mesh);
}

using SharedBvhTest = testing_support::PhysicsFixture;

// Compares bits, so 0.0 and -0.0 count as different. The fourth float of btVector3 is padding here
// and is left out.
bool SameXyz(const btVector3& a, const btVector3& b) {
    return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}

// Every node, every subtree header and the quantization, bit for bit.
void ExpectSameTree(btQuantizedBvh& ours, btQuantizedBvh& theirs) {
    ASSERT_EQ(ours.isQuantized(), theirs.isQuantized());
    const auto& a = ours.getQuantizedNodeArray();
    const auto& b = theirs.getQuantizedNodeArray();
    ASSERT_EQ(a.size(), b.size());
    // Taking &a[0] needs at least one node; each mesh in this test has a triangle, so the tree is
    // not empty.
    EXPECT_EQ(std::memcmp(&a[0], &b[0], sizeof(btQuantizedBvhNode) * static_cast<std::size_t>(a.size())), 0);
    const auto& sa = ours.getSubtreeInfoArray();
    const auto& sb = theirs.getSubtreeInfoArray();
    ASSERT_EQ(sa.size(), sb.size());
    // Headers are compared field by field because the struct also has padding, whose bytes mean
    // nothing. The 6 bytes below are three unsigned shorts.
    for (int i = 0; i < sa.size(); ++i) {
        EXPECT_EQ(sa[i].m_rootNodeIndex, sb[i].m_rootNodeIndex);
        EXPECT_EQ(sa[i].m_subtreeSize, sb[i].m_subtreeSize);
        EXPECT_EQ(std::memcmp(sa[i].m_quantizedAabbMin, sb[i].m_quantizedAabbMin, 6), 0);
        EXPECT_EQ(std::memcmp(sa[i].m_quantizedAabbMax, sb[i].m_quantizedAabbMax, 6), 0);
    }
    // The quantization is compared through its effect: 0 and 65535 are the ends of the quantized
    // range, and the other two values lie between them.
    for (const unsigned short corner : {0, 1, 12345, 65535}) {
        const unsigned short q[3] = {corner, corner, corner};
        EXPECT_TRUE(SameXyz(ours.unQuantize(q), theirs.unQuantize(q)));
    }
}

}  // namespace

// The engine finds a mesh's bounds itself and hands Bullet the tree; both must be what Bullet
// would have made of the mesh on its own, or contacts and hits would change.
TEST(SharedBvh, BoundsAndTreeAreWhatBulletMakesOfTheMesh) {
    Grid offset = MakeGrid(64);
    // Shifts and tilts the grid so that no extreme is zero: x runs from 0.25 to 64.25, y from 1.5
    // to 2.14 and z from -70.75 to -6.75.
    for (glm::vec3& p : offset.positions)
        p += glm::vec3(0.25f, 1.5f + 0.01f * p.x, -70.75f);
    Grid soup;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> at(-50.0f, 50.0f);
    for (int i = 0; i < 5000; ++i)
        soup.positions.push_back({at(random), at(random) * 0.1f, at(random)});
    // Corners are drawn independently, so triangles overlap, share vertices at random and may even
    // repeat a corner.
    for (int i = 0; i < 3 * 6000; ++i)
        soup.indices.push_back(static_cast<int>(random() % soup.positions.size()));
    Grid fromOrigin = MakeGrid(40);  // extremes at zero: Bullet's own bounds are used
    // Hills with plateaus: many equal centres on the split value, leaves widened on flat axes.
    Grid hills = MakeGrid(100);
    // The right side is computed in full before p is assigned, so the sine and cosine still see
    // the grid's own x and z.
    for (glm::vec3& p : hills.positions)
        p = {p.x * 4.0f - 200.0f, std::round(8.0f * std::sin(p.x * 0.3f) * std::cos(p.z * 0.2f)),
             p.z * 4.0f + 3.0f};
    Grid one;
    one.positions = {{1.0f, 2.0f, 3.0f}, {4.0f, 2.0f, 3.5f}, {1.5f, 2.0f, 7.0f}};
    one.indices = {0, 1, 2};
    Grid two = one;
    two.positions.push_back({-3.0f, 5.0f, 3.0f});
    two.indices.insert(two.indices.end(), {0, 2, 3});
    // premade is the result expected of TriangleBounds: true if its bounds can be given to Bullet,
    // false if Bullet has to find them.
    struct Case {
        const char* name;
        Grid* grid;
        bool premade;
    };
    for (const Case& c : {Case{"offset grid", &offset, true}, Case{"soup", &soup, true},
                          Case{"grid from the origin", &fromOrigin, false}, Case{"hills", &hills, true},
                          Case{"one triangle", &one, true}, Case{"two triangles", &two, true}}) {
        SCOPED_TRACE(c.name);
        btTriangleIndexVertexArray ourMesh;
        ourMesh.addIndexedMesh(PartOf(*c.grid), PHY_INTEGER);
        btVector3 low, high;
        ASSERT_EQ(detail::TriangleBounds(c.grid->positions, c.grid->indices, low, high), c.premade);
        // This has to come before the shape is made, since the shape's constructor reads the
        // premade bounds or, without them, scans the mesh.
        if (c.premade)
            ourMesh.setPremadeAabb(low, high);
        std::shared_ptr<btOptimizedBvh> tree = detail::SharedBvh(c.grid->positions, c.grid->indices, ourMesh);
        // The last argument tells Bullet not to build a tree. The shape does not own the one set
        // next, so tree is declared first and outlives it.
        btBvhTriangleMeshShape ours(&ourMesh, true, false);
        ours.setOptimizedBvh(tree.get());

        btTriangleIndexVertexArray theirMesh;
        theirMesh.addIndexedMesh(PartOf(*c.grid), PHY_INTEGER);
        btBvhTriangleMeshShape theirs(&theirMesh, true, true);
        EXPECT_TRUE(SameXyz(ours.getLocalAabbMin(), theirs.getLocalAabbMin()));
        EXPECT_TRUE(SameXyz(ours.getLocalAabbMax(), theirs.getLocalAabbMax()));
        ExpectSameTree(*tree, *theirs.getOptimizedBvh());
    }
}

TEST(SharedBvh, ALargeMeshOfTheSameDataFindsTheKeptTreeAndAnyChangeBuildsItsOwn) {
    Grid large = MakeGrid(64);  // 8192 triangles: kept
    Grid same = large;
    Grid moved = large;
    // Vertex 100 is x = 35, z = 1 (65 to a row); one changed height among 4225 vertices must be
    // enough to miss the kept tree.
    moved.positions[100].y = 0.5f;
    Grid small = MakeGrid(8);  // 128 triangles: built every time
    Grid smallAgain = small;
    // Both temporary pointers live until the comparison ends, so different trees cannot show the
    // same address by one reusing the other's memory.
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
            // The low grid covers x from 0 to 64 and the high one, at height 10, x from 100 to
            // 164, so a downward ray can meet only one of them.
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
    // World x = 116.5 is local x = 16.5 on the high grid, hence the same u = 16.5 / 64. Within
    // their quads the hits lie at (0.5, 0.25) and (0.5, 0.75), so one ray meets a quad's first
    // triangle and the other its second.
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
