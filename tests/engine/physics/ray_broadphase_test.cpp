/*
 * Compares two ways of finding the nearest ray hit in one and the same physics world. A scene full
 * of coinciding triangles and boxes is built, then a grid of rays is cast with the nearest-first
 * walk switched on and again with it switched off, and both answers must agree. The comparison
 * runs four times, around steps that let colliders settle and around moves and removals. Hits at
 * equal distance are counted along the way, so that a scene without ties cannot pass unnoticed.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"
#include "tests/support/physics_builders.h"
#include "tests/support/physics_fixture.h"

using namespace engine;
using testing_support::DynamicBox;
using testing_support::StaticBox;

namespace {

// Uneven ground of 16 x 16 cells of 2 m around the origin.
void GiveGround(MeshCollider& mesh) {
    // 17 x 17 points bound the 16 x 16 cells, giving 512 triangles. The sines keep the height
    // within 0.3 m of zero.
    std::vector<glm::vec3> points;
    std::vector<int> triangles;
    constexpr int kCells = 16;
    for (int z = 0; z <= kCells; ++z) {
        for (int x = 0; x <= kCells; ++x)
            points.push_back(
                {2.0f * x - 16.0f, 0.3f * std::sin(0.7f * x) * std::cos(0.5f * z), 2.0f * z - 16.0f});
    }
    for (int z = 0; z < kCells; ++z) {
        for (int x = 0; x < kCells; ++x) {
            // Corners of one cell, with b one step along x and c one row along z: for x = 0, z = 1
            // they are 17, 18, 34 and 35. Both triangles run counterclockwise seen from above, so
            // their normals point up.
            const int a = z * (kCells + 1) + x, b = a + 1, c = a + kCells + 1, d = c + 1;
            triangles.insert(triangles.end(), {a, c, d, a, d, b});
        }
    }
    mesh.SetMeshData(points, triangles);
}

// Stricter than ==, which takes 0.0f and -0.0f for equal.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

using RayBroadphaseTest = testing_support::PhysicsFixture;

}  // namespace

// The nearest-first walk of the fixed set must report what Bullet's own walk reports, bit for bit,
// including which of two colliders at exactly the same distance (a tile lying on the ground, boxes
// placed twice) wins, while proxies settle into the fixed set, leave it and are destroyed.
TEST_F(RayBroadphaseTest, NearestHitIsBulletsOwnIncludingTies) {
    StartEngine({[](Scene& s) {
        // Ground and a tile of the same triangles at the same place, made in both orders.
        GiveGround(*s.CreateObject("ground")->AddComponent<MeshCollider>());
        GiveGround(*s.CreateObject("tile")->AddComponent<MeshCollider>());
        // Positions repeat from run to run and stay within 14 m of the origin; for i = 10 the box
        // stands at (3, 1.5, -11). Every fifth box gets a twin of the same place and size, 12 in
        // all, which makes exact ties.
        for (int i = 0; i < 60; ++i) {
            const glm::vec3 at{std::fmod(i * 7.3f, 28.0f) - 14.0f, 0.5f + (i % 3),
                               std::fmod(i * 3.1f, 28.0f) - 14.0f};
            StaticBox(s, "box" + std::to_string(i), at, {1.0f + (i % 4) * 0.5f, 1.0f, 1.5f});
            if (i % 5 == 0)
                StaticBox(s, "twin" + std::to_string(i), at, {1.0f + (i % 4) * 0.5f, 1.0f, 1.5f});
        }
        GameObject* lid = s.CreateObject("lid");
        lid->GetTransform()->SetPosition({3.0f, 4.0f, -2.0f});
        GiveGround(*lid->AddComponent<MeshCollider>());
        // The one body that moves: it falls while steps run, so it is tested beside colliders that
        // have settled.
        DynamicBox(s, "crate", {0.0f, 6.0f, 0.0f}, {2.0f, 1.0f, 2.0f});
        StaticBox(s, "spare", {5.0f, 0.5f, 5.0f}, {1.0f, 1.0f, 1.0f});
        StaticBox(s, "slab", {0.0f, -3.0f, 0.0f}, {300.0f, 1.0f, 300.0f});  // wider than the tree takes
    }});
    PhysicsWorld& world = Active()->System<PhysicsWorld>();
    int ties = 0;
    // Casts 16 x 16 origins times 4 directions times 4 reaches, 4096 queries per call. The index
    // in the messages numbers the origins only.
    const auto compare = [&](const char* when) {
        int index = 0;
        for (int ix = -15; ix <= 15; ix += 2) {
            for (int iz = -15; iz <= 15; iz += 2) {
                ++index;
                // The odd offsets keep the vertical rays off the edges and diagonals of the
                // ground's cells, whose lines lie on even coordinates.
                const glm::vec3 origin{ix + 0.37f, 8.0f, iz - 0.21f};
                const glm::vec3 directions[] = {
                    {0, -1, 0}, {0.3f, -1, 0.2f}, {1, -0.05f, 0.4f}, {-0.6f, -1, -0.1f}};
                for (const glm::vec3& direction : directions) {
                    // Straight down from 8 m, the reaches end at 6 m, at 0.1 m amid the uneven
                    // ground, and far below it, so hits just inside and just outside the limit
                    // both occur.
                    for (float reach : {2.0f, 7.9f, 40.0f, std::numeric_limits<float>::infinity()}) {
                        RaycastQuery query;
                        query.maxDistance = reach;
                        RaycastHit fast, own;
                        // No step runs between the two casts, so both see the same world and
                        // differ only in this switch.
                        world.Internals().nearestFirstRays = true;
                        const bool fastFound = world.Raycast(origin, direction, fast, query);
                        world.Internals().nearestFirstRays = false;
                        const bool ownFound = world.Raycast(origin, direction, own, query);
                        ASSERT_EQ(fastFound, ownFound) << when << " ray " << index;
                        if (!ownFound)
                            continue;
                        ASSERT_EQ(fast.collider.Get(), own.collider.Get())
                            << when << " ray " << index << ": " << fast.GetGameObject()->Name()
                            << " instead of " << own.GetGameObject()->Name();
                        EXPECT_TRUE(SameBits(fast.distance, own.distance)) << when << " ray " << index;
                        EXPECT_EQ(fast.normal, own.normal) << when << " ray " << index;
                        EXPECT_EQ(fast.triangleIndex, own.triangleIndex) << when << " ray " << index;
                        const std::vector<RaycastHit> all = world.RaycastAll(origin, direction, query);
                        // Counts other colliders hit at exactly the winning distance. The sum
                        // grows over all calls of compare.
                        for (const RaycastHit& other : all)
                            ties +=
                                other.collider.Get() != own.collider.Get() && other.distance == own.distance;
                    }
                }
            }
        }
    };
    compare("at the start");
    Steps(5);  // everything that does not move settles into the fixed set
    compare("settled");
    // twin10 goes while box10 stays, which dissolves a tie; the four boxes have no twin.
    for (const char* name : {"twin10", "box3", "box17", "box31", "box44"})
        Destroy(Obj(name));
    // Colliders without a body are moved after they have settled, so an outdated place in the
    // fixed set would show as a different hit.
    Obj("spare")->GetTransform()->SetPosition({-4.0f, 0.5f, 6.0f});
    Obj("box8")->GetTransform()->SetPosition({2.0f, 2.5f, -7.0f});
    Steps(1);
    compare("after a change");
    Steps(4);
    compare("settled again");
    world.Internals().nearestFirstRays = true;
    // Without enough ties, the agreement on colliders above would say nothing about which one
    // wins.
    EXPECT_GT(ties, 100);  // the walks had ties to settle
}
