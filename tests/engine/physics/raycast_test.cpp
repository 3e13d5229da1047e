/*
 * Checks what a ray hits, in what order, and what details come back. Tests build a scene, then
 * cast through the static Physics functions, which use the active scene, or through that scene's
 * PhysicsWorld when a RaycastQuery is needed. Box and hull hits report a triangle index of -1;
 * hits on a triangle mesh add the index, barycentric weights and texture coordinates. Queries are
 * expected to see changes to colliders at once, so some tests change an object and cast again with
 * no physics step between.
 */
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "tests/support/physics_builders.h"
#include "tests/support/physics_fixture.h"

using namespace engine;
using testing_support::DynamicBox;
using testing_support::StaticBox;

namespace {

// A flat square of side 10 in the object's xz plane, UVs running 0 to 1 along x and z.
void GiveQuad(MeshCollider& mesh) {
    // Texture coordinates are (x + 5) / 10 and (z + 5) / 10, so (2.5, -4) gives (0.75, 0.1). The
    // two triangles share the diagonal x = z, and their corners are ordered so that they face up.
    mesh.SetMeshData({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3},
                     {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
}

using RaycastTest = testing_support::PhysicsFixture;

}  // namespace

TEST_F(RaycastTest, HitsTheNearestWithinReachOnAllowedLayers) {
    StartEngine({[](Scene& s) {
        StaticBox(s, "near", {0, 0, 5}, {2, 2, 1});
        StaticBox(s, "far", {0, 0, 10}, {2, 2, 1})->SetLayer(4);
        StaticBox(s, "hidden", {0, 0, 2}, {2, 2, 1})->SetLayer(kIgnoreRaycastLayer);
    }});
    struct Case {
        float maxDistance;
        uint32_t mask;
        const char* expected;  // null: a miss
        float distance;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The front faces lie half a thickness before the centres, at 4.5, 9.5 and 1.5. A reach of 4.4
    // falls just short of the near box. The hidden box is the nearest, but is hit only when the
    // mask names its layer, as the default mask leaves that layer out.
    for (Case c :
         {Case{inf, kDefaultRaycastLayers, "near", 4.5f}, Case{4.4f, kDefaultRaycastLayers, nullptr, 0},
          Case{inf, 1u << 4, "far", 9.5f}, Case{9.0f, 1u << 4, nullptr, 0},
          Case{inf, kAllLayers, "hidden", 1.5f}, Case{inf, 0u, nullptr, 0}}) {
        RaycastHit hit;
        // The direction has length 2, yet distances come back in world units, so its length must
        // not scale them.
        bool found = Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit, c.maxDistance, c.mask);
        EXPECT_EQ(found, c.expected != nullptr) << c.maxDistance << " " << c.mask;
        if (!c.expected) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit.GetGameObject());
        EXPECT_EQ(hit.GetGameObject()->Name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
        EXPECT_EQ(hit.triangleIndex, -1);
        EXPECT_EQ(hit.textureCoord, glm::vec2(0.0f));
    }
    // The other argument order, and the plain yes/no cast.
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, kDefaultRaycastLayers, hit));
    EXPECT_EQ(hit.GetGameObject()->Name(), "near");
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}));
    // A zero direction gives no ray to follow and counts as a miss.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}));
}

TEST_F(RaycastTest, MeshHitsCarryTriangleBarycentricAndTextureCoordinates) {
    StartEngine({[](Scene& s) {
        GameObject* plain = s.CreateObject("plain");
        GiveQuad(*plain->AddComponent<MeshCollider>());
        GameObject* moved = s.CreateObject("moved");
        moved->GetTransform()->SetPosition({100, 2, 0});
        moved->GetTransform()->SetLocalScale({2, 1, 2});
        moved->GetTransform()->SetRotation(EulerToQuat({0, 90, 0}));
        GiveQuad(*moved->AddComponent<MeshCollider>());
    }});
    struct Case {
        glm::vec3 origin;
        const char* object;
        glm::vec2 uv;
        float height;
    };
    // On the moved quad, world offset (5, 0) is local z = 5 / 2 = 2.5 and x = 0, giving (0.5,
    // 0.75). Offset (0, 5) is local x = -2.5 and z = 0, giving (0.25, 0.5).
    for (Case c :
         {Case{{0, 5, 0}, "plain", {0.5f, 0.5f}, 0}, Case{{2.5f, 5, -4}, "plain", {0.75f, 0.1f}, 0},
          Case{{-4, 5, 3}, "plain", {0.1f, 0.8f}, 0},
          // Scaled by 2 and turned 90 degrees about y: local z points along world x,
          // local x along world -z.
          Case{{100 + 5, 10, 0}, "moved", {0.5f, 0.75f}, 2}, Case{{100, 10, 5}, "moved", {0.25f, 0.5f}, 2}}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.origin, {0, -1, 0}, hit)) << c.object;
        EXPECT_EQ(hit.GetGameObject()->Name(), c.object);
        EXPECT_NEAR(hit.point.y, c.height, 1e-3f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
        // A ray at the quad's centre lands on the edge the triangles share, so either index is
        // right.
        EXPECT_GE(hit.triangleIndex, 0);
        EXPECT_LE(hit.triangleIndex, 1);
        EXPECT_NEAR(hit.barycentricCoordinate.x + hit.barycentricCoordinate.y + hit.barycentricCoordinate.z,
                    1.0f, 1e-4f);
        EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-3f) << c.origin.x << "," << c.origin.z;
        EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-3f) << c.origin.x << "," << c.origin.z;
    }
    // A ray from below meets the same surface.
    RaycastHit below;
    ASSERT_TRUE(Physics::Raycast({1, -3, 1}, {0, 1, 0}, below));
    // The normal points back towards the side the ray came from, so from below its y is -1.
    EXPECT_NEAR(below.normal.y, -1.0f, 1e-4f);
}

TEST_F(RaycastTest, ReplacedMeshIsUsedByTheNextQuery) {
    StartEngine({[](Scene& s) { GiveQuad(*s.CreateObject("ground")->AddComponent<MeshCollider>()); }});
    auto* mesh = Obj("ground")->GetComponent<MeshCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    std::vector<glm::vec3> raised = mesh->Positions();
    for (glm::vec3& p : raised)
        p.y = 1.5f;
    // No step runs between this and the next cast, so the query itself has to pick up the new
    // mesh.
    mesh->SetMeshData(raised, mesh->Triangles(), mesh->Uv());
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-4f);
    mesh->ClearMesh();
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
}

TEST_F(RaycastTest, BadMeshDataIsLoggedAndMakesNoShape) {
    StartEngine({[](Scene& s) {
        s.CreateObject("short")->AddComponent<MeshCollider>()->SetMeshData({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
                                                                           {0, 1});
        s.CreateObject("beyond")->AddComponent<MeshCollider>()->SetMeshData({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
                                                                            {0, 1, 7});
        s.CreateObject("negative")
            ->AddComponent<MeshCollider>()
            ->SetMeshData({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, -2});
        auto* uvless = s.CreateObject("uvless")->AddComponent<MeshCollider>();
        uvless->SetMeshData({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}}, {0, 1, 2}, {{0, 0}});
        uvless->GetTransform()->SetPosition({10, 0, 0});
    }});
    RaycastHit hit;
    // All three broken meshes have their corners at the origin, under this ray, so one miss shows
    // that none of them made a shape.
    EXPECT_FALSE(Physics::Raycast({0.2f, 5, 0.2f}, {0, -1, 0}, hit));
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "multiple of 3"));
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "triangle index 7"));
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "triangle index -2"));
    // One texture coordinate for three vertices is a lesser fault: the shape is still made, a
    // warning is logged and the hit reports zero coordinates.
    ASSERT_TRUE(Physics::Raycast({9.5f, 5, 0.5f}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.textureCoord, glm::vec2(0.0f));
    EXPECT_TRUE(mLog.Contains(LogLevel::Warning, "texture coordinates"));
}

TEST_F(RaycastTest, ConvexMeshesAreHitWithoutTriangleDetails) {
    StartEngine({[](Scene& s) {
        auto* mesh = s.CreateObject("hull")->AddComponent<MeshCollider>();
        GiveQuad(*mesh);
        std::vector<glm::vec3> points = mesh->Positions();
        points.push_back({0, 2, 0});
        // A hull is built from the points alone, so the triangle list can be empty. The fifth
        // point is the tip of a pyramid, which the downward ray meets at y = 2.
        mesh->SetMeshData(points, {}, {});
        mesh->SetConvex(true);
    }});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 2.0f, 0.02f);
    EXPECT_EQ(hit.triangleIndex, -1);
}

TEST_F(RaycastTest, TriggersIgnoredBodiesAndCompoundChildren) {
    StartEngine({[](Scene& s) {
        GameObject* zone = StaticBox(s, "zone", {0, 2, 0}, {4, 1, 4});
        zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
        GameObject* car = DynamicBox(s, "car", {0, 5, 0}, {2, 0.5f, 2});
        // Without gravity the car stays at y = 5 through the step, so the heights below hold.
        car->GetComponent<Rigidbody>()->SetUseGravity(false);
        GameObject* roof = s.CreateObject("roof", car);
        roof->GetTransform()->SetLocalPosition({0, 1, 0});
        roof->AddComponent<BoxCollider>()->SetSize({1, 0.5f, 1});
        StaticBox(s, "ground", {0, -0.5f, 0}, {20, 1, 20});
    }});
    Steps(1);
    Rigidbody* car = Obj("car")->GetComponent<Rigidbody>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.GetGameObject()->Name(), "roof");  // the child, not the body's root
    EXPECT_EQ(hit.rigidbody.Get(), car);
    // The roof's centre is at 5 + 1 = 6 and its top at 6.25, which is 3.75 below the ray's origin.
    EXPECT_NEAR(hit.distance, 10.0f - 6.25f, 1e-3f);

    RaycastQuery query;
    // Skipping the body skips its child colliders as well, so neither roof nor car is hit and the
    // zone comes next.
    query.ignoreBody = car;
    PhysicsWorld& world = Active()->System<PhysicsWorld>();
    ASSERT_TRUE(world.Raycast({0, 10, 0}, {0, -1, 0}, hit, query));
    EXPECT_EQ(hit.GetGameObject()->Name(), "zone");  // triggers count by default
    query.triggers = QueryTriggerInteraction::Ignore;
    ASSERT_TRUE(world.Raycast({0, 10, 0}, {0, -1, 0}, hit, query));
    EXPECT_EQ(hit.GetGameObject()->Name(), "ground");
    EXPECT_EQ(hit.rigidbody.Get(), nullptr);

    std::vector<RaycastHit> all = Physics::RaycastAll({0, 10, 0}, {0, -1, 0});
    std::vector<std::string> names;
    for (const RaycastHit& h : all)
        names.push_back(h.GetGameObject()->Name());
    // From y = 10 the tops at 6.25, 5.25, 2.5 and 0 give distances of 3.75, 4.75, 7.5 and 10,
    // sorted nearest first, with one hit for each collider.
    EXPECT_EQ(names, (std::vector<std::string>{"roof", "car", "zone", "ground"}));
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_LE(all[i - 1].distance, all[i].distance);
}

TEST_F(RaycastTest, DestroyedAndDeactivatedCollidersAreMissedAtOnce) {
    StartEngine({[](Scene& s) {
        StaticBox(s, "a", {0, 0, 2}, {1, 1, 1});
        StaticBox(s, "b", {0, 0, 4}, {1, 1, 1});
        StaticBox(s, "c", {0, 0, 6}, {1, 1, 1});
    }});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.GetGameObject()->Name(), "a");
    // No frame runs after Destroy, so the object has to drop out of queries at once and not at the
    // end of a frame.
    Destroy(Obj("a"));
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.GetGameObject()->Name(), "b");
    Obj("b")->SetActive(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.GetGameObject()->Name(), "c");
    Obj("c")->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    Obj("b")->SetActive(true);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.GetGameObject()->Name(), "b");
}

TEST_F(RaycastTest, NoActiveSceneMeansEveryCastMisses) {
    RaycastHit hit;
    // StartEngine is not called here, so there is no active scene and both casts must return
    // without a world to ask.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, -1, 0}, hit));
    EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, {0, -1, 0}).empty());
}
