/*
 * Checks how meshes and materials reach the renderer components of a live game object. The fixture
 * starts the engine with one scene holding one object, and the tests add filters, renderers and
 * bones to it. The material tests follow a material from the shared slot into a renderer's own
 * instance and on into a copied object. The skinning tests bake into a separate mesh and compare
 * it with the strip the renderer was given, whose coordinates fix the expected numbers.
 */
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/graphics/bone_weight.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/shader_registry.h"
#include "engine/graphics/skinned_mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

class MeshComponents : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        StartEngine({[](Scene& s) { s.CreateObject("holder"); }});
        mObject = Active()->FindObject("holder");
    }
    GameObject* mObject = nullptr;
};

// Compares with a tolerance because rotating and blending round; the label tells which of several
// calls failed.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

/// Three vertices along x with their normals up.
std::shared_ptr<Mesh> Strip() {
    return std::make_shared<Mesh>(
        Mesh::FromArrays({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}},
                         {{0, 0}, {0.5f, 0}, {1, 0}}, {0, 1, 2}, {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}}));
}

}  // namespace

TEST_F(MeshComponents, OwnMaterialIsMadeOnFirstAccessAndReachesNoOtherRenderer) {
    auto shared = Material::Create(ShaderRegistry::kStandard);
    auto* a = mObject->AddComponent<MeshRenderer>();
    auto* b = Active()->CreateObject("other")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    EXPECT_FALSE(a->HasOwnMaterial());
    EXPECT_EQ(a->RenderedMaterial(), shared);
    std::shared_ptr<Material> own = a->GetMaterial();
    ASSERT_TRUE(own);
    EXPECT_NE(own, shared);
    EXPECT_EQ(a->GetMaterial(), own);  // made once
    EXPECT_EQ(a->RenderedMaterial(), own);
    own->SetColor("_Color", Color(1, 0, 0));
    // White is what the standard material starts with, so finding it unchanged shows that the
    // write went to the instance alone.
    EXPECT_EQ(shared->GetColor("_Color"), Color::White());
    EXPECT_EQ(b->RenderedMaterial(), shared);
    // A new shared material drops the instance.
    a->SetSharedMaterial(Material::Create(ShaderRegistry::kStandard));
    EXPECT_FALSE(a->HasOwnMaterial());
}

TEST_F(MeshComponents, RendererWithoutMaterialHasNoInstance) {
    auto* r = mObject->AddComponent<MeshRenderer>();
    // With nothing to copy from, GetMaterial returns null and must not leave an empty instance
    // behind.
    EXPECT_FALSE(r->GetMaterial());
    EXPECT_FALSE(r->HasOwnMaterial());
}

TEST_F(MeshComponents, CopiesShareTheMeshAndDrawWithWhatTheSourceDraws) {
    auto mesh = Strip();
    mObject->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    auto* r = mObject->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(Material::Create(ShaderRegistry::kStandard));
    std::shared_ptr<Material> own = r->GetMaterial();
    GameObject* copy = Instantiate(mObject);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<MeshFilter>()->SharedMesh(), mesh);
    auto* copied = copy->GetComponent<MeshRenderer>();
    // The copy takes the source's instance as its shared material, not the one the source was
    // given first, so both look alike without the copy owning anything.
    EXPECT_EQ(copied->SharedMaterial(), own);
    EXPECT_FALSE(copied->HasOwnMaterial());
}

TEST_F(MeshComponents, BakeFollowsTheBonesInTheRenderersLocalSpace) {
    // The offset shows which space the bake works in: positions in world space would have an x
    // larger by 5.
    mObject->GetTransform()->SetPosition({5, 0, 0});
    GameObject* b0 = Active()->CreateObject("b0", mObject);
    GameObject* b1 = Active()->CreateObject("b1", mObject);
    auto* skinned = mObject->AddComponent<SkinnedMeshRenderer>();
    skinned->SetSharedMesh(Strip());
    skinned->SetBones({Ref<Transform>(b0->GetTransform()), Ref<Transform>(b1->GetTransform())});
    // Bind poses map the mesh into each bone's space as they stood at binding.
    const glm::mat4 meshToWorld = mObject->GetTransform()->LocalToWorldMatrix();
    // These have to be taken before bone 1 moves below, otherwise its new pose would count as the
    // rest pose.
    skinned->SetBindPoses({glm::inverse(b0->GetTransform()->LocalToWorldMatrix()) * meshToWorld,
                           glm::inverse(b1->GetTransform()->LocalToWorldMatrix()) * meshToWorld});
    std::vector<BoneWeight> w(3);
    w[0].weight = {1, 0, 0, 0};
    w[1].boneIndex = {0, 1, 0, 0};
    w[1].weight = {0.5f, 0.5f, 0, 0};
    w[2].boneIndex = {1, 0, 0, 0};
    w[2].weight = {1, 0, 0, 0};
    skinned->SetBoneWeights(w);

    Mesh rest;
    skinned->BakeMesh(rest);
    EXPECT_EQ(rest.Vertices(), Strip()->Vertices());

    // Bone 1 lifts by 2 and turns 90 degrees about z.
    b1->GetTransform()->SetLocalPosition({0, 2, 0});
    b1->GetTransform()->SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    Mesh posed;
    skinned->BakeMesh(posed);
    ASSERT_EQ(posed.VertexCount(), 3);
    ExpectNear(posed.Vertices()[0], {0, 0, 0}, "bone 0 only");
    // Vertex 2 starts at (2, 0, 0), turns to (0, 2, 0) and rises by 2. Vertex 1 lands on (1, 0, 0)
    // by bone 0 and on (0, 3, 0) by bone 1, whose mean is (0.5, 1.5, 0).
    ExpectNear(posed.Vertices()[2], {0, 4, 0}, "bone 1 only");
    ExpectNear(posed.Vertices()[1], {0.5f, 1.5f, 0}, "half and half");
    // The normal (0, 1, 0) turns with the bone but takes no part in the lift, as it is a
    // direction.
    ExpectNear(posed.Normals()[2], {-1, 0, 0}, "turned normal");
    EXPECT_EQ(posed.Uvs(), Strip()->Uvs());
    EXPECT_EQ(posed.Colours(), Strip()->Colours());
    EXPECT_EQ(posed.Triangles(), Strip()->Triangles());
    ExpectNear(posed.Bounds().Max(), {0.5f, 4, 0}, "bounds");

    // A destroyed bone no longer counts: its vertex keeps the bind pose, a shared one follows the rest.
    Destroy(b1);
    Frames(1);
    Mesh orphan;
    skinned->BakeMesh(orphan);
    ExpectNear(orphan.Vertices()[2], {2, 0, 0}, "orphaned");
    // The remaining weight of 0.5 has to count as the whole; used as it stands it would pull the
    // vertex to (0.5, 0, 0).
    ExpectNear(orphan.Vertices()[1], {1, 0, 0}, "bone 0 alone");
}

TEST_F(MeshComponents, BadSkinningDataBakesUnskinnedAndIsLogged) {
    auto* skinned = mObject->AddComponent<SkinnedMeshRenderer>();
    skinned->SetSharedMesh(Strip());
    GameObject* bone = Active()->CreateObject("bone");
    // Raised by 3 against an identity bind pose, the bone would lift any vertex it carried, so
    // unchanged positions show that skinning was skipped.
    bone->GetTransform()->SetPosition({0, 3, 0});
    skinned->SetBones({Ref<Transform>(bone->GetTransform())});
    skinned->SetBindPoses({glm::mat4(1.0f)});
    skinned->SetBoneWeights(std::vector<BoneWeight>(2));  // one short
    Mesh out;
    skinned->BakeMesh(out);
    EXPECT_EQ(out.Vertices(), Strip()->Vertices());
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "bone weights"));

    SkinnedMeshRenderer empty;
    // The target starts with three vertices, so a count of 0 shows that baking without a mesh
    // empties it.
    Mesh cleared = *Strip();
    empty.BakeMesh(cleared);
    EXPECT_EQ(cleared.VertexCount(), 0);
}
