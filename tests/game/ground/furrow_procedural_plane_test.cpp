/*
 * Tests a component that builds a flat grid mesh from length, width and resolution settings and
 * shows it through the object's mesh holder. The component is configured before it wakes, then
 * `GenerateMesh` is called by hand or once per frame, and the tests inspect the mesh that is
 * shown. Order matters: without a holder, the first call only adds the parts needed for display,
 * and the next one builds the mesh. A collision mesh is a separate, optional step at start and
 * does not follow later changes.
 */
#include <memory>
#include <vector>

#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/shader_registry.h"
#include "engine/physics/mesh_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/ground/furrow_procedural_plane.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using game::Furrow_ProceduralPlane;

namespace {

class FurrowPlane : public testing_support::EngineFixture {
protected:
    /// A running scene with an object "plane" carrying the component, set up by `configure`
    /// before it wakes.
    Furrow_ProceduralPlane* StartPlane(std::function<void(GameObject&, Furrow_ProceduralPlane&)> configure) {
        // `configure` is captured by value, because the setup is handed to the engine as a
        // function object of its own.
        StartEngine({[configure](Scene& s) {
            GameObject* o = s.CreateObject("plane");
            configure(*o, *o->AddComponent<Furrow_ProceduralPlane>());
        }});
        return Plane();
    }
    GameObject* Object() { return Active()->FindObject("plane"); }
    Furrow_ProceduralPlane* Plane() { return Object()->GetComponent<Furrow_ProceduralPlane>(); }
    // Null means either that there is no holder or that the holder has no mesh yet. The returned
    // pointer shares ownership, so keeping it keeps the mesh alive.
    std::shared_ptr<Mesh> ShownMesh() {
        auto* holder = Object()->GetComponent<MeshFilter>();
        return holder ? holder->SharedMesh() : nullptr;
    }
};

}  // namespace

TEST_F(FurrowPlane, FirstCallWithoutHolderAddsHolderRendererAndMaterialOnly) {
    Furrow_ProceduralPlane* plane = StartPlane([](GameObject&, Furrow_ProceduralPlane&) {});
    plane->GenerateMesh();
    ASSERT_NE(Object()->GetComponent<MeshFilter>(), nullptr);
    EXPECT_EQ(plane->meshFilter(), Object()->GetComponent<MeshFilter>());
    auto* renderer = Object()->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->SharedMaterial());
    EXPECT_EQ(renderer->SharedMaterial()->GetShader(), ShaderRegistry::Find(ShaderRegistry::kStandard));
    EXPECT_FALSE(ShownMesh());
    // The holder exists now, so this call gets as far as building the mesh. Its 4 vertices are a
    // grid of 2 x 2.
    plane->GenerateMesh();
    ASSERT_TRUE(ShownMesh());
    EXPECT_EQ(ShownMesh()->VertexCount(), 4);
}

TEST_F(FurrowPlane, BuildsTheGridFromTheSettings) {
    const struct {
        float length, width;
        int res;
        std::vector<glm::vec3> firstAndLast;
        int vertices;
    } cases[] = {
        {4.0f, 2.0f, 2, {{-1, 0, -2}, {1, 0, 2}}, 4},
        {0.2f, 0.5f, 2, {{-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}}, 4},  // below 1 counts as 1
        {1.0f, 1.0f, 1, {{-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}}, 4},  // below 2 counts as 2
        {1.0f, 1.0f, -3, {{-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}}, 4},
        {2.0f, 2.0f, 3, {{-1, 0, -1}, {1, 0, 1}}, 9},
    };
    for (const auto& c : cases) {
        StartPlane([&](GameObject& o, Furrow_ProceduralPlane& p) {
            // Adding the holder up front lets the single `GenerateMesh` call below build the mesh.
            o.AddComponent<MeshFilter>();
            p.Plane_length = c.length;
            p.Plane_width = c.width;
            p.Plane_resX = c.res;
        });
        Plane()->GenerateMesh();
        ASSERT_TRUE(ShownMesh()) << c.res;
        const Mesh& m = *ShownMesh();
        ASSERT_EQ(m.VertexCount(), c.vertices) << c.res;
        // Vertices run from the lowest corner to the highest, centred on the origin. Width lies
        // along x and length along z: length 4 and width 2 give (-1, 0, -2) to (1, 0, 2). The
        // resolution counts vertices per side, so 3 gives 9.
        EXPECT_EQ(m.Vertices().front(), c.firstAndLast[0]) << c.res;
        EXPECT_EQ(m.Vertices().back(), c.firstAndLast[1]) << c.res;
        EXPECT_EQ(m.Uvs().back(), glm::vec2(1, 1));
        mEngine.reset();
    }
}

TEST_F(FurrowPlane, EveryCallBuildsANewMeshAndUpdateEveryFrameRegenerates) {
    Furrow_ProceduralPlane* plane = StartPlane([](GameObject& o, Furrow_ProceduralPlane& p) {
        o.AddComponent<MeshFilter>();
        p.UpdateMeshEveryFrame = true;
    });
    plane->GenerateMesh();
    // Held weakly so that the test itself does not keep the replaced mesh alive; a shared pointer
    // here would make the `expired` check fail.
    std::weak_ptr<Mesh> first = ShownMesh();
    Frames(1);
    EXPECT_NE(ShownMesh(), first.lock());
    EXPECT_TRUE(first.expired());  // the replaced mesh is released
    plane->UpdateMeshEveryFrame = false;
    // Held strongly, unlike `first`: while this mesh lives, no new one can take its address and
    // pass for it.
    const auto kept = ShownMesh();
    Frames(2);
    EXPECT_EQ(ShownMesh(), kept);
}

TEST_F(FurrowPlane, CollisionMeshIsAddedAtStartOnlyWhenAskedAndMissing) {
    const struct {
        bool generate;
        bool hasCollider;
        // 9 is the built grid of 3 x 3, and 3 is the hand-made triangle, which must survive even
        // though generation is asked for. 0 stands for no collider at all.
        size_t positions;
    } cases[] = {{true, false, 9}, {false, false, 0}, {true, true, 3}};
    for (const auto& c : cases) {
        StartPlane([&](GameObject& o, Furrow_ProceduralPlane& p) {
            p.Plane_resX = 3;
            // Called twice because the first call only adds the holder; the mesh has to exist
            // before start for the collider to take its vertices.
            p.GenerateMesh();
            p.GenerateMesh();
            p.GenerateMeshColliderAfterStart = c.generate;
            if (c.hasCollider) {
                o.AddComponent<MeshCollider>()->SetMeshData({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
            }
        });
        // Before the first frame only a collider added by hand can be present; the generated one
        // appears during that frame.
        EXPECT_EQ(Object()->GetComponent<MeshCollider>() != nullptr, c.hasCollider);
        Frames(1);
        auto colliders = Object()->GetComponents<MeshCollider>();
        ASSERT_EQ(colliders.size(), c.generate || c.hasCollider ? 1u : 0u);
        if (!colliders.empty()) {
            EXPECT_EQ(colliders[0]->Positions().size(), c.positions);
        }
        // Regenerating later leaves the collision mesh as it was.
        Plane()->Plane_resX = 5;
        // The shown grid now has 25 vertices, while the collider keeps its 9 or 3.
        Plane()->GenerateMesh();
        if (!colliders.empty()) {
            EXPECT_EQ(colliders[0]->Positions().size(), c.positions);
        }
        mEngine.reset();
    }
}
