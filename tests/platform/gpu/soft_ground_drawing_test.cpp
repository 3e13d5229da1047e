/*
 * Presses one rut into a patch of mud, draws it from above and judges the picture by its
 * brightness from column to column. Columns() renders the scene and reduces the middle rows to one
 * colour for each screen column. The test then compares ground, mud and rut columns with one
 * another, so it rests mostly on ratios and not on exact shades. The rut is pressed between engine
 * frames, and the picture is taken after the last of them.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "content/ground_content.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/shader_registry.h"
#include "engine/graphics/texture2d.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "game/ground/furrow_object.h"
#include "platform/gpu/scene_renderer.h"
#include "platform/gpu/screenshot.h"
#include "tests/platform/gpu/gl_test_context.h"
#include "tests/support/engine_fixture.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr float kPatchSide = 9.0f;

struct Rgb {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    float Luminance() const { return 0.3f * r + 0.59f * g + 0.11f * b; }
};

// Pale firm ground seen from straight above, a patch of mud in the middle, and one rut pressed
// along world z through the patch's centre: on screen the rut runs down the middle column.
class SoftGroundDrawingTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(mGl.Open());
        ASSERT_TRUE(mRenderer.Initialise(mGl.Window().Flavour()));
        StartEngine({[this](engine::Scene& scene) {
            engine::GameObject* camera = scene.CreateObject("Main Camera");
            camera->SetTag("MainCamera");
            // A view exactly along the y axis would leave the camera's roll undefined in a
            // look-at; the 0.01 back along z settles it, so world z runs up the picture.
            camera->GetTransform()->SetPosition({0, 8, -0.01f});
            camera->AddComponent<engine::Camera>();
            camera->GetTransform()->LookAt({0, 0, 0});

            const float h = 40.0f;
            // In the first triangle (0, 2, 1) the cross product of the edges 0-2 and 0-1 points
            // along +y, so the normals computed below face the camera.
            auto mesh = std::make_shared<engine::Mesh>(
                engine::Mesh::FromArrays({{-h, 0, -h}, {h, 0, -h}, {-h, 0, h}, {h, 0, h}}, {},
                                         {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {0, 2, 1, 1, 2, 3}));
            mesh->RecalculateNormals();
            mesh->RecalculateBounds();
            engine::GameObject* ground = scene.CreateObject("Ground");
            ground->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
            auto material = engine::Material::Create(engine::ShaderRegistry::kGround);
            material->SetColor("_Color", {0.62f, 0.6f, 0.56f, 1});
            ground->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);

            content::SoftGroundPatchSettings patch;
            patch.name = "MudPatch";
            patch.width = patch.length = kPatchSide;
            // The patch lies at y = 0.03, so an offset of -0.15 takes the rut's bottom to about
            // -0.12, below the ground plane at y = 0. That is why the test also checks the colour
            // at the bottom of the rut.
            patch.rutOffset = {0.0f, -0.15f, 0.0f};
            patch.rutRadius = 0.45f;
            patch.easeIn = false;
            patch.repairSpeed = 0.0f;
            patch.colour = {0.30f, 0.22f, 0.14f};
            mPatch = content::AddSoftGroundPatch(scene, {0.0f, 0.03f, 0.0f}, patch);
        }});
    }
    void TearDown() override {
        mRenderer.Release();
        EngineFixture::TearDown();
    }

    /// The picture's colour in column x, averaged over the middle rows (the rut's length).
    std::vector<Rgb> Columns() {
        mRenderer.Render(Active(), kWidth, kHeight);
        std::shared_ptr<engine::Texture2D> picture = platform::gpu::ReadFramebuffer(kWidth, kHeight);
        std::vector<Rgb> columns(kWidth);
        if (!picture) {
            // ASSERT macros return without a value, so they cannot be used in a function that has
            // a result. The failure is recorded and the columns go back black.
            ADD_FAILURE() << "the picture cannot be read";
            return columns;
        }
        constexpr int kFirstRow = kHeight / 2 - 8;
        constexpr int kLastRow = kHeight / 2 + 8;
        for (int x = 0; x < kWidth; ++x) {
            for (int y = kFirstRow; y < kLastRow; ++y) {
                const engine::Color c = picture->GetPixel(x, y);
                // Rows 24 to 39 each add a sixteenth of their colour, so the sum is already the
                // average.
                columns[x].r += c.r / (kLastRow - kFirstRow);
                columns[x].g += c.g / (kLastRow - kFirstRow);
                columns[x].b += c.b / (kLastRow - kFirstRow);
            }
        }
        return columns;
    }

    testing_support::GlTestContext mGl;
    platform::gpu::SceneRenderer mRenderer;
    engine::GameObject* mPatch = nullptr;
};

TEST_F(SoftGroundDrawingTest, ARutShowsDarkerWetterMudAndThePatchRunsIntoTheGroundWithoutAStep) {
    Frames(2);
    auto* surface = mPatch->GetComponent<game::Furrow_Object>();
    ASSERT_NE(surface, nullptr);
    // Steps of 0.1 are much shorter than the radius of 0.45, so the presses overlap into one rut.
    // It stays inside the patch, which reaches 4.5 to each side.
    for (float z = -4.0f; z <= 4.0f; z += 0.1f) {
        surface->PUBLIC_SCRIPTtype_CreateTrack({0.0f, 0.0f, z}, 0.45f, {0.0f, -0.15f, 0.0f});
    }
    Frames(1);
    const std::vector<Rgb> columns = Columns();
    const int middle = kWidth / 2;
    // At about 0.14 m a column, column 2 lies some 6.5 m from the centre, outside the patch's half
    // side of 4.5 m.
    const Rgb ground = columns[2];
    // The darkest of columns 45 to 50 stands for the rut, so its darkest line need not fall
    // exactly on column 48.
    const Rgb rut =
        *std::min_element(columns.begin() + middle - 3, columns.begin() + middle + 3,
                          [](const Rgb& a, const Rgb& b) { return a.Luminance() < b.Luminance(); });
    const Rgb beside = columns[middle + 12];  // 1.7 m aside, well inside the mud

    EXPECT_LT(beside.Luminance(), 0.75f * ground.Luminance()) << "the patch shows mud, not the pale ground";
    EXPECT_LT(rut.Luminance(), 0.8f * beside.Luminance()) << "the rut is darker than the mud beside it";
    EXPECT_GT(rut.r, rut.b + 0.03f) << "the rut's bottom is brown mud of its own, not the grey ground below";

    // From the pale ground across the patch's square edge into the mud, the picture changes over
    // many columns: no one column takes a large share of the whole change.
    const float whole = ground.Luminance() - beside.Luminance();
    float largestStep = 0.0f;
    // The walk ends at column 40, more than a metre from the rut's centre line, so the rut's own
    // edge is not taken for a step at the border.
    for (int x = 1; x <= middle - 8; ++x) {
        largestStep = std::max(largestStep, std::abs(columns[x].Luminance() - columns[x - 1].Luminance()));
    }
    EXPECT_LT(largestStep, 0.35f * whole) << "a hard step across the patch's border";
}

}  // namespace
