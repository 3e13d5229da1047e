/*
 * Builds small scenes of flat quads in front of a fixed camera and checks what DrawList::Build
 * sorts out of them: instanced batches, ground, decals and soft ground, each in a list of its own.
 * A test places objects through the fixture, calls Build, then reads the lists; another Build
 * fills them afresh, so results are fetched again after it. The fixture keeps one DrawList through
 * a whole test, which lets the tests check what carries over between builds: the shader warning
 * and the meshes baked for skinned renderers.
 */
#include "platform/gpu/draw_list.h"

#include <memory>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/shader_registry.h"
#include "engine/graphics/skinned_mesh_renderer.h"
#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_fixture.h"

// The draw list needs no GL: what a frame draws is checked here on the scene alone.
namespace {

using platform::gpu::DrawList;
using platform::gpu::SurfaceKind;

// Spans -1 to 1 in x and z at y = 0, so a placed quad reaches its position plus or minus its
// scale. Each call makes a new mesh; objects meant to fall into one batch must share a single
// result, as those using mQuad do.
std::shared_ptr<engine::Mesh> Quad() {
    auto mesh = std::make_shared<engine::Mesh>(
        engine::Mesh::FromArrays({{-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {1, 0, 1}}, {},
                                 {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {0, 2, 1, 1, 2, 3}));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<engine::Material> Paint(std::string_view shader, engine::Color colour) {
    auto material = engine::Material::Create(shader);
    material->SetColor("_Color", colour);
    return material;
}

// The eye at the origin looking down +z.
const glm::vec3 kEye{0.0f};
// A 60 degree field of view shows about 0.58 of the distance above and below the axis. At z = 10
// that is 5.8, so objects at y = -1 are in view there, while those with negative z lie behind the
// eye.
const glm::mat4 kViewProjection = glm::perspective(glm::radians(60.0f), 1.5f, 0.1f, 200.0f) *
                                  glm::lookAt(kEye, glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));

class DrawListTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        StartEngine({[](engine::Scene&) {}});
    }
    engine::GameObject* Place(const char* name, glm::vec3 at, std::shared_ptr<engine::Mesh> mesh,
                              std::shared_ptr<engine::Material> material) {
        engine::GameObject* object = Active()->CreateObject(name);
        object->GetTransform()->SetPosition(at);
        object->AddComponent<engine::MeshFilter>()->SetSharedMesh(std::move(mesh));
        object->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::move(material));
        return object;
    }
    // Each call passes the next frame number, so two calls in a row are two frames to the list
    // even when the engine has not run one in between.
    void Build() { mList.Build(*Active(), kViewProjection, kEye, mFrame++); }

    DrawList mList;
    std::int64_t mFrame = 0;
    std::shared_ptr<engine::Mesh> mQuad = Quad();
};

TEST_F(DrawListTest, RepeatsBatchWhatIsOutOfViewIsCulledAndTheGroundIsApart) {
    auto red = Paint(engine::ShaderRegistry::kStandard, {1, 0, 0, 1});
    // Only the alpha of 0.5 sets this apart from an opaque surface: the shader is the same as for
    // red.
    auto glass = Paint(engine::ShaderRegistry::kStandard, {1, 1, 1, 0.5f});
    auto ground = Paint(engine::ShaderRegistry::kGround, {0.5f, 0.4f, 0.3f, 1});
    auto decal = Paint(engine::ShaderRegistry::kGroundDecal, {0.4f, 0.3f, 0.2f, 1});
    Place("near", {0, 0, 5}, mQuad, red);
    Place("far", {0, 0, 20}, mQuad, red);
    Place("behind", {0, 0, -10}, mQuad, red);
    Place("glass near", {1, 0, 8}, Quad(), glass);
    Place("glass far", {-1, 0, 30}, Quad(), glass);
    Place("ground behind", {0, -1, -50}, Quad(), ground);
    Place("decal", {0, -1, 10}, Quad(), decal);
    Place("decal behind", {0, -1, -10}, Quad(), decal);
    Build();

    // The two red quads in view make one batch; the glass quads make one each, as each has its own
    // mesh.
    ASSERT_EQ(mList.Batches().size(), 3u);
    const auto& opaque = mList.Batches()[0];
    EXPECT_FALSE(opaque.surface->transparent);
    EXPECT_EQ(opaque.models.size(), 2u) << "one mesh with one material is one instanced batch";
    EXPECT_FLOAT_EQ(opaque.distance, 5.0f) << "its nearest repeat";
    EXPECT_GT(mList.Batches()[1].distance, mList.Batches()[2].distance) << "transparent: back to front";
    EXPECT_TRUE(mList.Batches()[1].surface->transparent);
    // The batches share this array, opaque first: two red models, then one for each glass quad, so
    // the last batch starts at 2 + 1 = 3.
    EXPECT_EQ(mList.Instances().size(), 4u);
    EXPECT_EQ(mList.Batches()[2].firstInstance, 3);
    EXPECT_EQ(mList.CulledObjects(), 2) << "the box and the decal behind the eye";
    // Six of the eight objects are kept, but the ground and the decal are not counted here, which
    // leaves two red and two glass quads.
    EXPECT_EQ(mList.DrawnObjects(), 4);
    ASSERT_EQ(mList.Ground().size(), 1u) << "the ground is never culled";
    EXPECT_EQ(mList.Ground()[0].surface->kind, SurfaceKind::Ground);
    ASSERT_EQ(mList.Decals().size(), 1u);
    EXPECT_EQ(mList.Decals()[0].surface->kind, SurfaceKind::GroundDecal);
}

TEST_F(DrawListTest, SoftGroundIsDrawnApartAndCutsTheGroundOutWhereItLiesSeenOrNot) {
    auto mud = Paint(engine::ShaderRegistry::kSoftGround, {0.3f, 0.2f, 0.1f, 1});
    Place("far patch", {0, -1, 40}, Quad(), mud);
    // Scaled by 2 in x and 3 in z about (3, 10), the quad covers x from 1 to 5 and z from 7 to 13,
    // the corners expected below.
    Place("near patch", {3, -1, 10}, Quad(), mud)->GetTransform()->SetLocalScale({2, 1, 3});
    Place("patch behind", {0, -1, -20}, Quad(), mud);
    Build();

    ASSERT_EQ(mList.SoftGround().size(), 2u) << "the one behind the eye is culled";
    EXPECT_EQ(mList.SoftGround()[0].surface->kind, SurfaceKind::SoftGround);
    EXPECT_TRUE(mList.Batches().empty());
    ASSERT_EQ(mList.SoftGroundAreas().size(), 3u) << "the ground behind the eye is cut out too";
    // Areas are (x, z) rectangles ordered by distance from the eye in whatever direction they lie,
    // so the patch at z = -20 comes between those at 10 and 40.
    const platform::gpu::SoftGroundArea nearest = mList.SoftGroundAreas()[0];
    EXPECT_EQ(nearest.min, glm::vec2(1, 7)) << "nearest first, scaled and moved into the world";
    EXPECT_EQ(nearest.max, glm::vec2(5, 13));
    EXPECT_EQ(mList.SoftGroundAreas()[1].min, glm::vec2(-1, -21));
    EXPECT_EQ(mList.SoftGroundAreas()[2].min, glm::vec2(-1, 39));
}

TEST_F(DrawListTest, SurfacesFollowTheirMaterialAndAnUnknownShaderIsLoggedOnce) {
    engine::LogCapture log;
    auto ground = Paint(engine::ShaderRegistry::kGround, {0.5f, 0.4f, 0.3f, 1});
    auto canvas = engine::RenderTexture::Create(64, 32);
    ground->SetTexture("_DispTex", canvas);
    ground->SetFloat("_TrackDepth", 0.2f);
    ground->SetFloat("_TrackDarkening", 3.0f);
    Place("ground", {0, -1, 10}, mQuad, ground);
    // The draw list has no surface kind for this shader, so it serves as the unknown one and falls
    // back to Standard.
    auto brush = Paint(engine::ShaderRegistry::kFurrowBrush, {0, 1, 0, 1});
    Place("odd", {0, 0, 10}, mQuad, brush);
    Build();
    // The second build meets the same unknown shader again; the single log line expected below
    // shows that the warning is not repeated.
    Build();

    ASSERT_EQ(mList.Ground().size(), 1u);
    const platform::gpu::Surface& surface = *mList.Ground()[0].surface;
    EXPECT_EQ(surface.dispTex, canvas);
    EXPECT_EQ(surface.dispSize, glm::ivec2(64, 32));
    EXPECT_FLOAT_EQ(surface.trackDepth, 0.2f);
    EXPECT_FLOAT_EQ(surface.trackDarkening, 1.0f) << "clamped";
    EXPECT_EQ(surface.mainTex, nullptr);
    ASSERT_EQ(mList.Batches().size(), 1u);
    EXPECT_EQ(mList.Batches()[0].surface->kind, SurfaceKind::Standard);
    EXPECT_EQ(log.Count("is drawn as \"Standard\""), 1);

    // Two builds have already read this material, so a surface kept from them without looking for
    // changes would still show the old colour.
    ground->SetColor("_Color", {0.1f, 0.2f, 0.3f, 1});
    Build();
    EXPECT_EQ(mList.Ground()[0].surface->colour, glm::vec4(0.1f, 0.2f, 0.3f, 1))
        << "a changed material is read again";
}

TEST_F(DrawListTest, ASkinnedRenderersBakedMeshIsKeptWhileDrawnAndDroppedWhenGone) {
    engine::GameObject* body = Active()->CreateObject("body");
    body->GetTransform()->SetPosition({0, 0, 6});
    auto* skinned = body->AddComponent<engine::SkinnedMeshRenderer>();
    skinned->SetSharedMesh(mQuad);
    skinned->SetSharedMaterial(Paint(engine::ShaderRegistry::kStandard, {1, 1, 1, 1}));
    Build();
    ASSERT_EQ(mList.Batches().size(), 1u);
    // Holding the pointer keeps this mesh alive, so the comparison after the next build cannot be
    // met by a new mesh that happens to reuse its address.
    const std::shared_ptr<engine::Mesh> baked = mList.Batches()[0].mesh;
    const std::uint64_t changes = baked->ChangeCount();
    Build();
    ASSERT_EQ(mList.Batches().size(), 1u);
    EXPECT_EQ(mList.Batches()[0].mesh, baked) << "an unchanged pose keeps its mesh";
    EXPECT_EQ(baked->ChangeCount(), changes) << "and uploads nothing";
    EXPECT_EQ(mList.BakedCount(), 1);

    engine::Destroy(body);
    Frames(1);
    // Two builds without the body come before the check, so the list may hold a baked mesh for one
    // build after its last use.
    Build();
    Build();
    EXPECT_TRUE(mList.Batches().empty());
    EXPECT_EQ(mList.BakedCount(), 0);
}

}  // namespace
