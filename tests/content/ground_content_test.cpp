/*
 * Checks two kinds of ground by building small scenes and reading back what presses into them. The
 * soft patch keeps its ruts as moved vertices, so its tests compare the stored vertices with the
 * starting ones. The main ground keeps its marks as pixels on a canvas, so its test compares
 * canvas data before and after a stamp. Each scene is described in the function given to
 * StartEngine and then looked up by object name, and time passes through RunUntil, which gives up
 * at a limit instead of hanging.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "content/ground_content.h"
#include "content/track_content.h"
#include "engine/graphics/color.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/texture2d.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/ground/furrow_object.h"
#include "platform/vehicle/vehicle_controller.h"
#include "tests/platform/vehicle/vehicle_test_scene.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using game::Furrow_Object;

namespace {

class GroundContent : public testing_support::EngineFixture {
protected:
    // Gives null both when no object has the name and when the object carries no surface, so tests
    // assert on the result before using it.
    Furrow_Object* SurfaceOf(const char* name) {
        GameObject* o = Active()->FindObject(name);
        return o ? o->GetComponent<Furrow_Object>() : nullptr;
    }
};

}  // namespace

TEST_F(GroundContent, SoftPatchIsAFineVertexModeSurfaceWithRepairAndCollider) {
    StartEngine({[](Scene& s) {
        content::SoftGroundPatchSettings settings;
        settings.resolution = 40;  // raised to the minimum
        settings.layer = 9;
        content::AddSoftGroundPatch(s, {30.0f, 1.0f, -5.0f}, settings);
    }});
    Furrow_Object* patch = SurfaceOf("SoftGroundPatch");
    ASSERT_NE(patch, nullptr);
    EXPECT_TRUE(patch->IsEnabled());
    EXPECT_FALSE(patch->frw_UseShaderType);
    EXPECT_TRUE(patch->frw_RepairSurface);
    ASSERT_TRUE(patch->DisplayMesh());
    // A grid has one more vertex than cells along each side: the requested 40 becomes 128 cells,
    // hence 129 by 129 vertices.
    EXPECT_EQ(patch->DisplayMesh()->VertexCount(), 129 * 129);
    EXPECT_EQ(patch->storedVertices().size(), 129u * 129u);
    GameObject* object = patch->GetGameObject();
    EXPECT_EQ(object->Layer(), 9);
    ASSERT_EQ(object->GetComponents<MeshCollider>().size(), 1u);
    EXPECT_EQ(object->GetComponent<MeshCollider>()->Positions().size(), 129u * 129u);
    // Compares pointers, not contents: the filter must draw the very mesh the surface deforms, or
    // ruts would never appear.
    EXPECT_EQ(object->GetComponent<MeshFilter>()->SharedMesh(), patch->DisplayMesh());
}

TEST_F(GroundContent, ABodyDroppedOnTheSoftPatchPressesARutThatRepairs) {
    StartEngine({[](Scene& s) {
        content::AddSoftGroundPatch(s, {0.0f, 0.0f, 0.0f});
        GameObject* ball = s.CreateObject("ball");
        ball->GetTransform()->SetPosition({1.0f, 1.0f, -2.0f});
        ball->AddComponent<SphereCollider>()->SetRadius(0.4f);
        ball->AddComponent<Rigidbody>()->SetMass(5.0f);
    }});
    Furrow_Object* patch = SurfaceOf("SoftGroundPatch");
    // Stops at the first press, while the ball is still close to where it was dropped; the
    // distance check below relies on that.
    ASSERT_TRUE(Eng().RunUntil([&] { return patch->storedVertices() != patch->startingVertices(); }, 200));
    // Only vertices under the ball are pressed, by the rut offset.
    const std::vector<glm::vec3> target = patch->storedVertices();
    const std::vector<glm::vec3> start = patch->startingVertices();
    int pressed = 0;
    for (size_t i = 0; i < target.size(); ++i) {
        // Exact comparison is enough, because a vertex that nothing pressed keeps its starting
        // value bit for bit.
        if (target[i] == start[i])
            continue;
        ++pressed;
        // The patch sits at the origin, so mesh and world positions agree and this is the flat
        // distance from the ball's drop point (1, -2). A vertex at (1.3, -1.6) is 0.5 away and
        // passes.
        EXPECT_LT(glm::length(glm::vec2(start[i].x - 1.0f, start[i].z + 2.0f)), 0.8f) << i;
        EXPECT_LT(target[i].y, 0.0f);
    }
    EXPECT_GT(pressed, 0);
    // Lift the ball off: the ground relaxes back.
    Active()->FindObject("ball")->SetActive(false);
    // The repair check stays true while any vertex is still on its way back. The ball has to be
    // gone first, or it would go on pressing the ground.
    ASSERT_TRUE(Eng().RunUntil([&] { return !patch->checkForUpdate_Repair(); }, 20000));
}

TEST_F(GroundContent, ACarDrivenAcrossTheSoftPatchPressesTwoWheelRuts) {
    // The patch spans z 1..15 a hair above solid ground; the car starts short of it, heading +z.
    StartEngine({[](Scene& s) {
        vehicle_test::FlatGround(s);
        content::AddSoftGroundPatch(s, {0.0f, 0.02f, 8.0f});
        // Hold time and track emitters are set on the template before it is instantiated, so the
        // copy that drives has them too.
        GameObject* car = vehicle_test::CarTemplate(s);
        car->GetComponent<platform::VehicleController>()->settings.startHoldSeconds = 0.0f;
        content::AddWheelTrackEmitters(car);
    }});
    Furrow_Object* patch = SurfaceOf("SoftGroundPatch");
    ASSERT_NE(patch, nullptr);
    GameObject* car = Instantiate(Active()->FindObject("car"), {0.0f, 0.8f, -4.0f}, glm::quat(1, 0, 0, 0));
    auto* controller = car->GetComponent<platform::VehicleController>();
    platform::DrivingInput input;
    input.throttle = 0.5f;
    controller->SetInput(input);
    // The patch ends at z = 15; waiting for 17 lets the car's centre clear the far edge, so the
    // ruts can run the whole length.
    ASSERT_TRUE(Eng().RunUntil([&] { return car->GetTransform()->Position().z > 17.0f; }, 1200));

    const std::vector<glm::vec3> target = patch->storedVertices();
    const std::vector<glm::vec3> start = patch->startingVertices();
    const std::vector<glm::vec3> shown = patch->DisplayMesh()->Vertices();
    // The limits start the wrong way round so that the first pressed vertex replaces both. With no
    // pressed vertex they stay at 100 and -100, and the length checks fail.
    float nearZ = 100.0f;
    float farZ = -100.0f;
    int left = 0;
    int right = 0;
    int shownDeep = 0;
    for (size_t i = 0; i < target.size(); ++i) {
        if (target[i] == start[i])
            continue;
        // Pressed by the rut offset (relaxing a little since), under a wheel's path: the wheels run
        // 0.8 either side of the centre line, the rut radius is 0.3.
        EXPECT_LT(target[i].y, 0.0f) << i;
        // Front and rear wheels run over the same vertices, yet depth must not add up: two stacked
        // presses would reach -0.24. The tiny margin absorbs float rounding.
        EXPECT_GE(target[i].y, -0.12f - 1e-6f) << i;
        // A wheel at 0.8 with radius 0.3 reaches from 0.5 to 1.1; the limits leave some room for
        // the car to wander, but keep the strip between the ruts untouched.
        EXPECT_GT(std::abs(start[i].x), 0.3f) << i;
        EXPECT_LT(std::abs(start[i].x), 1.4f) << i;
        (start[i].x < 0.0f ? left : right) += 1;
        nearZ = std::min(nearZ, start[i].z);
        farZ = std::max(farZ, start[i].z);
        shownDeep += shown[i].y < -0.05f;
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    // Along the whole crossing (mesh-local z runs -7..7), and shown on the displayed mesh too.
    EXPECT_LT(nearZ, -5.0f);
    // Local 5 is world z = 13, as the patch is centred on 8.
    EXPECT_GT(farZ, 5.0f);
    EXPECT_GT(shownDeep, 0);
    EXPECT_TRUE(patch->checkForUpdate_Repair());
}

TEST_F(GroundContent, CleanPictureIsFaintDeterministicWearOnly) {
    auto a = content::MakeCleanGroundPicture(64, 3);
    auto b = content::MakeCleanGroundPicture(64, 3);
    auto c = content::MakeCleanGroundPicture(64, 4);
    ASSERT_TRUE(a && b && c);
    // Same size and last argument must give identical pixels; changing only that argument from 3
    // to 4 must change the picture.
    EXPECT_TRUE(std::equal(a->Pixels().begin(), a->Pixels().end(), b->Pixels().begin()));
    EXPECT_FALSE(std::equal(a->Pixels().begin(), a->Pixels().end(), c->Pixels().begin()));
    int worn = 0;
    for (const Color32& p : a->Pixels()) {
        EXPECT_EQ(p.r, 0);
        EXPECT_EQ(p.b, 0);
        EXPECT_LE(p.g, 31);
        worn += p.g > 0;
    }
    EXPECT_GT(worn, 0);
    // Together with the check above, this rules out both a blank picture and one worn at every
    // pixel.
    EXPECT_LT(worn, 64 * 64);
}

TEST_F(GroundContent, MainGroundIsATextureModeSurfaceWhoseStampsFadeBack) {
    StartEngine({[](Scene& s) {
        content::MainGroundSettings settings;
        // No wait between repairs and a large step let the stamp fade within the short run below.
        settings.repairInterval = 0.0f;
        settings.repairStep = 0.5f;
        content::AddMainGround(s, {0.0f, 0.0f, 0.0f}, 100.0f, settings);
    }});
    Furrow_Object* ground = SurfaceOf("MainGround");
    ASSERT_NE(ground, nullptr);
    EXPECT_TRUE(ground->frw_UseShaderType);
    EXPECT_TRUE(ground->frw_SurfaceRepairShader);
    ASSERT_TRUE(ground->frw_RenderTex());
    RenderTexture& canvas = *ground->frw_RenderTex();
    EXPECT_EQ(canvas.Width(), 1024);
    // A copy is needed, since the canvas reference shows the stamped pixels as soon as the track
    // is drawn.
    const std::vector<float> clean(canvas.Data().begin(), canvas.Data().end());

    // The track emitters find the canvas point by ray: the centre of the ground is uv (0.5, 0.5).
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, hit));
    EXPECT_EQ(hit.GetGameObject(), ground->GetGameObject());
    EXPECT_NEAR(hit.textureCoord.x, 0.5f, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, 0.5f, 1e-4f);

    auto graphic = Texture2D::Create(4, 4);
    for (Color32& p : graphic->Pixels())
        p = {255, 255, 255, 255};
    ground->PUBLIC_SHADERtype_CreateTrack(hit.textureCoord, 40.0f, graphic, nullptr, 0.0f);
    // Texture coordinate 0.5 on a canvas 1024 wide falls on pixel 512, the middle of the stamp.
    EXPECT_EQ(canvas.GetPixel(512, 512).a, 1.0f);
    // The match is exact, so a fade that stops just short of the starting values fails.
    ASSERT_TRUE(
        Eng().RunUntil([&] { return std::equal(clean.begin(), clean.end(), canvas.Data().begin()); }, 100));
}

TEST_F(GroundContent, MakeMainGroundTurnsAGivenObjectIntoTextureModeGround) {
    StartEngine({[](Scene& s) {
        GameObject* ground = s.CreateObject("level ground");
        // The object gets a mesh but no collider here, so the collider found at the end must come
        // from MakeMainGround.
        ground->AddComponent<MeshFilter>()->SetSharedMesh(
            std::make_shared<Mesh>(Mesh::FromArrays({{-5, 0, -5}, {5, 0, -5}, {-5, 0, 5}, {5, 0, 5}}, {},
                                                    {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {2, 1, 0, 2, 3, 1})));
        content::MakeMainGround(*ground);
    }});
    Furrow_Object* ground = SurfaceOf("level ground");
    ASSERT_NE(ground, nullptr);
    EXPECT_TRUE(ground->IsEnabled());
    ASSERT_TRUE(ground->frw_RenderTex());
    EXPECT_TRUE(ground->frw_CanvasRepairCopy);
    // Canvas and repair copy must be one shared picture, not two equal ones.
    EXPECT_EQ(ground->frw_Canvas, ground->frw_CanvasRepairCopy);
    EXPECT_TRUE(ground->frw_RepairBrushType);
    EXPECT_NE(ground->GetGameObject()->GetComponent<MeshCollider>(), nullptr);
}
