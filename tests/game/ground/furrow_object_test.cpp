/*
 * Checks what a ground surface builds when it starts, in both of its modes. In texture mode it
 * makes a square canvas and binds it to a material of the renderer's own; in vertex mode it makes
 * a private mesh copy and fills several vertex arrays from it. Both modes end with a collider, and
 * a missing renderer or material stops the set-up before anything is made. Options reach the
 * surface through a callback in the ground spec, and spec.prepare adds components to the object
 * beforehand. Loops that start several grounds reset the engine between passes.
 */
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/graphics/bone_weight.h"
#include "engine/graphics/canvas_drawing.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/skinned_mesh_renderer.h"
#include "engine/graphics/texture2d.h"
#include "engine/physics/mesh_collider.h"
#include "engine/scene/transform.h"
#include "tests/game/ground/ground_fixture.h"

using namespace engine;
using game::_frw_CanvasQuality;
using game::Furrow_Object;
using ground_testing::CanvasGround;
using ground_testing::GroundFixture;
using ground_testing::GroundSpec;
using ground_testing::VertexGround;

namespace {

// Builds the expected vertices with the plane generator, so they can be compared exactly with a
// ground of the same resolution and side. The grid has res * res vertices stored row by row: for 5
// that is 25, with the centre at index 12.
std::vector<glm::vec3> PlaneVertices(int res, float side) {
    game::PlaneMeshSettings s;
    s.Plane_resX = res;
    s.Plane_length = side;
    s.Plane_width = side;
    return game::GeneratePlaneMesh(s).Vertices();
}

class FurrowSetUp : public GroundFixture {};

}  // namespace

// Values 0 to 6 double the side each time, starting from 128. Anything else, negative numbers
// included, falls back to 1024. The mapping is static, so no ground is started.
TEST(FurrowCanvasQuality, ValuesMapToSidesAndOthersTo1024) {
    const struct {
        int value;
        int side;
    } cases[] = {{0, 128},  {1, 256},  {2, 512},  {3, 1024},  {4, 2048},
                 {5, 4096}, {6, 8192}, {7, 1024}, {-1, 1024}, {1000, 1024}};
    for (const auto& c : cases) {
        EXPECT_EQ(Furrow_Object::CanvasSide(static_cast<_frw_CanvasQuality>(c.value)), c.side) << c.value;
    }
}

TEST_F(FurrowSetUp, CanvasOfTheQualitySizeIsMade) {
    // 7 and -1 are not named qualities; they check that the fallback side also reaches the canvas
    // that is really created.
    for (int value : {0, 2, 7, -1}) {
        StartGround(CanvasGround(
            [value](Furrow_Object& f) { f.frw_CanvasQuality = static_cast<_frw_CanvasQuality>(value); }));
        ASSERT_TRUE(Surface()->frw_RenderTex()) << value;
        const int side = Furrow_Object::CanvasSide(static_cast<_frw_CanvasQuality>(value));
        EXPECT_EQ(Surface()->frw_RenderTex()->Width(), side) << value;
        EXPECT_EQ(Surface()->frw_RenderTex()->Height(), side) << value;
        mEngine.reset();
    }
}

TEST_F(FurrowSetUp, Quality8192FailsCleanlyWhenTheCanvasCannotBeHad) {
    const std::size_t before = RenderTexture::MemoryBudget();
    // Room for one 1024 canvas. An 8192 canvas has 64 times as many pixels, so the request fails
    // without the test having to use up real memory.
    RenderTexture::SetMemoryBudget(RenderTexture::BytesFor(1024, 1024));
    StartGround(CanvasGround([](Furrow_Object& f) { f.frw_CanvasQuality = _frw_CanvasQuality::x8192; }));
    // The budget is set through a static call and outlives this ground, so it is put back before
    // the checks; otherwise later tests would fail to get their canvases.
    RenderTexture::SetMemoryBudget(before);
    Furrow_Object* surface = Surface();
    EXPECT_FALSE(surface->frw_RenderTex());
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "8192x8192"));
    auto graphic = Texture2D::Create(2, 2);
    // Set-up left no canvas, so this stamp takes the same path as one on a vertex-mode surface: it
    // logs and disables.
    surface->PUBLIC_SHADERtype_CreateTrack({0.5f, 0.5f}, 10.0f, graphic, nullptr, 0.0f);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "Furrow Object - there is no render texture."));
    EXPECT_FALSE(surface->IsEnabled());
}

TEST_F(FurrowSetUp, TextureModeBindsTheCanvasOnTheRenderersOwnMaterial) {
    auto start = Texture2D::Create(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            start->SetPixel32(x, y, {10, 20, 30, 255});
    StartGround(CanvasGround([start](Furrow_Object& f) { f.frw_Canvas = start; }));
    Furrow_Object* surface = Surface();
    auto* renderer = Ground()->GetComponent<MeshRenderer>();
    ASSERT_TRUE(renderer->HasOwnMaterial());
    // The canvas goes on the renderer's own instance of the material. Bound to the shared one, it
    // would show up on other objects using that material, so the shared slot has to stay empty.
    EXPECT_EQ(surface->frw_TrackMaterial(), renderer->RenderedMaterial());
    EXPECT_NE(surface->frw_TrackMaterial(), renderer->SharedMaterial());
    EXPECT_EQ(surface->frw_TrackMaterial()->GetTexture("_DispTex"), surface->frw_RenderTex());
    EXPECT_EQ(renderer->SharedMaterial()->GetTexture("_DispTex"), nullptr);
    // The 4x4 picture is stretched over the whole canvas and has one colour, so any pixel will do.
    // Bytes become floats by dividing by 255, so red 10 reads as 10 / 255.
    const Color c = surface->frw_RenderTex()->GetPixel(700, 300);
    EXPECT_FLOAT_EQ(c.r, 10 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 30 / 255.0f);
    EXPECT_FALSE(surface->DisplayMesh());
}

TEST_F(FurrowSetUp, TextureModeWithoutStartingPictureLeavesTheCanvasEmpty) {
    StartGround(CanvasGround());
    ASSERT_TRUE(Surface()->frw_RenderTex());
    EXPECT_EQ(Surface()->frw_RenderTex()->GetPixel(512, 512), Color::Clear());
}

TEST_F(FurrowSetUp, FailuresLogOnceAndCreateNothing) {
    // The first case lacks both parts and expects the renderer message; the second has a renderer
    // but no material.
    const struct {
        bool renderer;
        bool material;
        const char* message;
    } cases[] = {{false, false, "Furrow Object - there is no mesh renderer."},
                 {true, false, "Furrow Object - there is no material."}};
    for (bool vertexMode : {false, true}) {
        for (const auto& c : cases) {
            GroundSpec spec = vertexMode ? VertexGround(5, 4.0f) : CanvasGround();
            spec.renderer = c.renderer;
            spec.material = c.material;
            StartGround(spec);
            // Extra frames show that the message is not repeated once the surface has disabled
            // itself.
            Frames(3);
            Furrow_Object* surface = Surface();
            EXPECT_EQ(mLog.Count(c.message), 1) << c.message;
            EXPECT_FALSE(surface->IsEnabled());
            EXPECT_FALSE(surface->frw_RenderTex());
            EXPECT_FALSE(surface->DisplayMesh());
            EXPECT_TRUE(surface->storedVertices().empty());
            EXPECT_EQ(Ground()->GetComponent<MeshCollider>(), nullptr);
            // There is a renderer in the second case alone, and the failed set-up must not have
            // given it a material instance.
            if (auto* renderer = Ground()->GetComponent<MeshRenderer>()) {
                EXPECT_FALSE(renderer->HasOwnMaterial());
            }
            // Requests to a surface that never set up are ignored.
            surface->PUBLIC_SCRIPTtype_CreateTrack({0, 0, 0}, 1.0f, {0, -1, 0});
            EXPECT_TRUE(surface->storedVertices().empty());
            mEngine.reset();
            // The log outlives the engine, and both messages come up again in the other mode, so
            // without clearing the counts would reach two.
            mLog.Clear();
        }
    }
}

TEST_F(FurrowSetUp, VertexModeMakesItsOwnMeshCopyAndFillsTheShapes) {
    StartGround(VertexGround(5, 4.0f));
    Furrow_Object* surface = Surface();
    auto* holder = Ground()->GetComponent<MeshFilter>();
    ASSERT_TRUE(surface->DisplayMesh());
    // The holder now points at the surface's copy, so later deformation shows on screen without
    // touching the mesh it was given.
    EXPECT_EQ(holder->SharedMesh(), surface->DisplayMesh());
    EXPECT_EQ(surface->meshF(), holder);
    EXPECT_TRUE(surface->DisplayMesh()->IsDynamic());
    EXPECT_TRUE(surface->CreatedNewRef());
    const std::vector<glm::vec3> plane = PlaneVertices(5, 4.0f);
    // No track has been made yet, so the mesh and all three arrays still equal the untouched
    // plane. The arrays have separate uses later, and a difference here would deform the ground
    // from the start.
    EXPECT_EQ(surface->DisplayMesh()->Vertices(), plane);
    EXPECT_EQ(surface->originalVertices(), plane);
    EXPECT_EQ(surface->storedVertices(), plane);
    EXPECT_EQ(surface->startingVertices(), plane);
    EXPECT_EQ(surface->DisplayMesh()->Uvs().size(), plane.size());
    EXPECT_FALSE(surface->frw_RenderTex());
    EXPECT_FALSE(surface->frw_TrackMaterial());
}

TEST_F(FurrowSetUp, SecondCreateNewReferenceChangesNothing) {
    StartGround(VertexGround(5, 4.0f));
    Furrow_Object* surface = Surface();
    const std::shared_ptr<Mesh> mesh = surface->DisplayMesh();
    // Read after set-up, so any rewrite of the mesh by the second call would show as a higher
    // count.
    const std::uint64_t changes = mesh->ChangeCount();
    surface->PRIVATE_SCRIPTS_CreateNewReference();
    EXPECT_EQ(surface->DisplayMesh(), mesh);
    EXPECT_EQ(Ground()->GetComponent<MeshFilter>()->SharedMesh(), mesh);
    EXPECT_EQ(mesh->ChangeCount(), changes);
    // A 5x5 plane has 25 vertices; 50 would mean the second call had appended to arrays that were
    // already full.
    EXPECT_EQ(surface->storedVertices().size(), 25u);
    EXPECT_EQ(surface->originalVertices().size(), 25u);
    EXPECT_EQ(surface->startingVertices().size(), 25u);
    EXPECT_EQ(Ground()->GetComponents<MeshCollider>().size(), 1u);
}

TEST_F(FurrowSetUp, VertexModeAddsAColliderOfTheCollisionCopyOrOfTheRenderMesh) {
    for (bool generate : {true, false}) {
        StartGround(VertexGround(3, 2.0f, [generate](Furrow_Object& f) {
            f.frw_Collider_GenerateMeshCollider = generate;
            f.frw_Collider_ColliderOffset = {0.0f, 0.25f, 0.0f};
        }));
        auto* collider = Ground()->GetComponent<MeshCollider>();
        ASSERT_NE(collider, nullptr);
        std::vector<glm::vec3> expected = PlaneVertices(3, 2.0f);
        // The offset goes into the separate collision copy. With generation off the collider takes
        // the render mesh as it is, so the offset has no effect. 0.25 is exact in binary, which
        // allows an exact comparison.
        if (generate) {
            for (glm::vec3& v : expected)
                v.y += 0.25f;
        }
        EXPECT_EQ(collider->Positions(), expected) << generate;
        // A 3x3 grid has 2 * 2 = 4 cells of two triangles each, so 8 * 3 = 24 indices for 9
        // vertices.
        EXPECT_EQ(collider->Triangles().size(), 24u);
        EXPECT_EQ(collider->Uv().size(), 9u);
        EXPECT_EQ(static_cast<bool>(Surface()->CollisionMesh()), generate);
        mEngine.reset();
    }
}

TEST_F(FurrowSetUp, DisplayCopyIsTakenFromAnExistingCollidersMesh) {
    GroundSpec spec =
        VertexGround(5, 4.0f, [](Furrow_Object& f) { f.frw_Collider_GenerateMeshCollider = false; });
    const std::vector<glm::vec3> other = PlaneVertices(3, 2.0f);
    // Gives the object a collider with a 3x3 mesh before the surface starts, while its mesh filter
    // holds a 5x5 one. The differing sizes show which of the two was copied.
    spec.prepare = [other](GameObject& g) {
        game::PlaneMeshSettings s;
        s.Plane_resX = 3;
        s.Plane_length = 2.0f;
        s.Plane_width = 2.0f;
        const Mesh m = game::GeneratePlaneMesh(s);
        g.AddComponent<MeshCollider>()->SetMeshData(m.Vertices(), m.Triangles(), m.Uvs());
    };
    StartGround(spec);
    Furrow_Object* surface = Surface();
    EXPECT_EQ(surface->DisplayMesh()->Vertices(), other);
    EXPECT_EQ(surface->DisplayMesh()->Normals().size(), other.size());
    // The collider was given positions, triangles and texture coordinates but no normals, so the
    // copy's normals have to be worked out from its triangles. Index 4 is the centre of the 3x3
    // grid, and on a flat plane it points straight up.
    EXPECT_EQ(surface->DisplayMesh()->Normals()[4], glm::vec3(0, 1, 0));
    EXPECT_EQ(surface->storedVertices().size(), other.size());
}

TEST_F(FurrowSetUp, ColliderOffsetRaisesTheCollisionSurfaceEverywhere) {
    for (bool vertexMode : {false, true}) {
        auto offset = [](Furrow_Object& f) { f.frw_Collider_ColliderOffset = {0.0f, 0.5f, 0.0f}; };
        // The lambda is called on the spot, because the canvas ground needs its plane changed to
        // the same 4x4, 3-unit size as the vertex ground.
        StartGround(vertexMode ? VertexGround(4, 3.0f, offset) : [&] {
            GroundSpec s = CanvasGround(offset);
            s.plane.Plane_resX = 4;
            s.plane.Plane_length = 3.0f;
            s.plane.Plane_width = 3.0f;
            return s;
        }());
        const std::vector<glm::vec3> visible = Ground()->GetComponent<MeshFilter>()->SharedMesh()->Vertices();
        const std::vector<glm::vec3>& collision = Ground()->GetComponent<MeshCollider>()->Positions();
        ASSERT_EQ(collision.size(), visible.size());
        for (size_t i = 0; i < visible.size(); ++i) {
            // Comparing against the mesh on display, not a generated plane, shows that the offset
            // lifts the collision copy and leaves the visible surface where it was.
            EXPECT_EQ(collision[i], visible[i] + glm::vec3(0.0f, 0.5f, 0.0f)) << i;
        }
        mEngine.reset();
    }
}

TEST_F(FurrowSetUp, UpdateMeshColliderFollowsTracksOnlyWhenRunAgain) {
    StartGround(VertexGround(5, 4.0f));
    Furrow_Object* surface = Surface();
    // Index 12 is the centre vertex, exactly at the track's position, so it moves down by the full
    // vector even with a size of zero.
    surface->PUBLIC_SCRIPTtype_CreateTrack({0, 0, 0}, 0.0f, {0, -1, 0});
    auto* collider = Ground()->GetComponent<MeshCollider>();
    // The collider still has the old height: a track changes the display mesh, and the collider
    // catches up when asked. The convex setting is picked up by that same call.
    EXPECT_EQ(collider->Positions()[12], glm::vec3(0, 0, 0));
    surface->frw_Collider_Convex = true;
    surface->PUBLIC_UpdateMeshCollider();
    EXPECT_EQ(collider->Positions()[12], glm::vec3(0, -1, 0));
    EXPECT_TRUE(collider->Convex());
}

TEST_F(FurrowSetUp, SkinnedObjectGetsACollisionMeshOfItsCurrentPose) {
    GroundSpec spec = CanvasGround();
    // Leaves out the plain renderer so that the skinned one added below has to satisfy the
    // surface's renderer check.
    spec.renderer = false;
    spec.prepare = [](GameObject& g) {
        Scene* scene = g.GetScene();
        GameObject* bone = scene->CreateObject("bone", &g);
        bone->GetTransform()->SetLocalPosition({0.0f, 2.0f, 0.0f});
        auto* skinned = g.AddComponent<SkinnedMeshRenderer>();
        skinned->SetSharedMaterial(Material::Create(ShaderRegistry::kStandard));
        skinned->SetSharedMesh(g.GetComponent<MeshFilter>()->SharedMesh());
        skinned->SetBones({Ref<Transform>(bone->GetTransform())});
        // Bound with the bone at the origin: the pose lifts every vertex by 2.
        skinned->SetBindPoses({glm::mat4(1.0f)});
        std::vector<BoneWeight> weights(skinned->SharedMesh()->VertexCount());
        // Full weight on the first influence makes each vertex follow the one bone rigidly, so the
        // expected pose is a plain shift.
        for (BoneWeight& w : weights)
            w.weight = {1.0f, 0.0f, 0.0f, 0.0f};
        skinned->SetBoneWeights(weights);
    };
    StartGround(spec);
    ASSERT_TRUE(Surface()->IsEnabled());
    // The collision mesh has to come from the posed vertices. The filter's mesh still holds the
    // unposed ones, so the two differ by the bone's height of 2.
    const std::vector<glm::vec3>& collision = Ground()->GetComponent<MeshCollider>()->Positions();
    const std::vector<glm::vec3> bind = Ground()->GetComponent<MeshFilter>()->SharedMesh()->Vertices();
    ASSERT_EQ(collision.size(), bind.size());
    for (size_t i = 0; i < bind.size(); ++i) {
        EXPECT_EQ(collision[i], bind[i] + glm::vec3(0, 2, 0)) << i;
    }
}

TEST_F(FurrowSetUp, CopiedSurfaceSetsItselfUpAgain) {
    StartGround(CanvasGround([](Furrow_Object& f) {
        // A quality other than the fallback, so a copy that lost its settings would show a 1024
        // canvas instead of 256.
        f.frw_CanvasQuality = _frw_CanvasQuality::x256;
        f.frwRadius = 2.5f;
    }));
    // The quaternion lists w first, so this is no rotation. No frame is run before the checks, so
    // the copy has to be set up by the time Instantiate returns.
    GameObject* copy = Instantiate(Ground(), glm::vec3(10, 0, 0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->GetComponent<Furrow_Object>();
    ASSERT_NE(copied, nullptr);
    EXPECT_FLOAT_EQ(copied->frwRadius, 2.5f);
    ASSERT_TRUE(copied->frw_RenderTex());
    // Settings are carried over, but the canvas and material must be new ones; if they were
    // shared, a track on one surface would appear on the other.
    EXPECT_NE(copied->frw_RenderTex(), Surface()->frw_RenderTex());
    EXPECT_EQ(copied->frw_RenderTex()->Width(), 256);
    EXPECT_NE(copied->frw_TrackMaterial(), Surface()->frw_TrackMaterial());
}
