/*
 * Renders small ground scenes through the real SceneRenderer on an offscreen GL context, reads the
 * picture back and compares the colours of its columns. Start prepares the renderer and builds a
 * scene under a camera looking down, Columns draws and averages, and TearDown releases the
 * renderer. World x runs from left to right on screen, so a column stands for a position along x.
 * The tests compare brightness or colour channels with each other instead of with exact values,
 * which leaves room for lighting.
 */
#include <algorithm>
#include <cmath>
#include <functional>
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
#include "tests/support/mesh_builders.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr float kPatchSide = 9.0f;

struct Rgb {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    float Luminance() const { return 0.3f * r + 0.59f * g + 0.11f * b; }
};

using testing_support::FlatQuad;

// Returns the object so that a caller can still turn it, as the 45 degree piece needs.
engine::GameObject* PlaceGround(engine::Scene& scene, const glm::vec3& at, float side,
                                std::shared_ptr<engine::Material> material) {
    engine::GameObject* ground = scene.CreateObject("Ground");
    ground->GetTransform()->SetPosition(at);
    ground->AddComponent<engine::MeshFilter>()->SetSharedMesh(FlatQuad(side));
    ground->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::move(material));
    return ground;
}

// A scene seen from straight above through the real renderer, read back as columns of colour.
class GroundPictureTest : public testing_support::EngineFixture {
protected:
    // A failed ASSERT here returns from Start only, but as Start is called from SetUp, the fatal
    // failure also makes GoogleTest skip the test body. TearDown still runs then.
    void Start(float height, std::function<void(engine::Scene&)> build) {
        ASSERT_TRUE(mGl.Open());
        ASSERT_TRUE(mRenderer.Initialise(mGl.Window().Flavour()));
        // Height and build are copied into the callback, so it does not depend on Start's
        // parameters outliving the call.
        StartEngine({[height, build](engine::Scene& scene) {
            engine::GameObject* camera = scene.CreateObject("Main Camera");
            camera->SetTag("MainCamera");
            // The small shift in z keeps the line of sight off the exact vertical, where a y-up
            // look-at has no defined heading. It also settles that world z runs along the screen's
            // columns.
            camera->GetTransform()->SetPosition({0, height, -0.01f});
            camera->AddComponent<engine::Camera>();
            camera->GetTransform()->LookAt({0, 0, 0});
            build(scene);
        }});
    }
    // The renderer lets go of its GL objects while the context still exists: mGl closes only when
    // the fixture itself is destroyed, after TearDown.
    void TearDown() override {
        mRenderer.Release();
        EngineFixture::TearDown();
    }

    /// The picture's colour in column x, averaged over the middle rows.
    std::vector<Rgb> Columns() {
        mRenderer.Render(Active(), kWidth, kHeight);
        std::shared_ptr<engine::Texture2D> picture = platform::gpu::ReadFramebuffer(kWidth, kHeight);
        // Sized before the picture is checked, so a failed read still returns kWidth black columns
        // and the callers' fixed indices stay in range.
        std::vector<Rgb> columns(kWidth);
        if (!picture) {
            ADD_FAILURE() << "the picture cannot be read";
            return columns;
        }
        // Rows 24 to 39 are used. Dividing each pixel by these 16 rows while adding makes the sum
        // the average.
        constexpr int kFirstRow = kHeight / 2 - 8;
        constexpr int kLastRow = kHeight / 2 + 8;
        for (int x = 0; x < kWidth; ++x) {
            for (int y = kFirstRow; y < kLastRow; ++y) {
                const engine::Color c = picture->GetPixel(x, y);
                columns[x].r += c.r / (kLastRow - kFirstRow);
                columns[x].g += c.g / (kLastRow - kFirstRow);
                columns[x].b += c.b / (kLastRow - kFirstRow);
            }
        }
        return columns;
    }

    // Declared before the renderer, so it is destroyed after it.
    testing_support::GlTestContext mGl;
    platform::gpu::SceneRenderer mRenderer;
};

// Pale firm ground, a patch of mud in the middle, and one rut pressed along world z through the
// patch's centre: on screen the rut runs down the middle column.
class SoftGroundDrawingTest : public GroundPictureTest {
protected:
    // The patch lies 0.03 above the firm ground, which is far larger than the view, so pale ground
    // shows on both sides of it. mPatch is set inside the callback and is null until that has run.
    void SetUp() override {
        Start(8.0f, [this](engine::Scene& scene) {
            auto material = engine::Material::Create(engine::ShaderRegistry::kGround);
            material->SetColor("_Color", {0.62f, 0.6f, 0.56f, 1});
            PlaceGround(scene, {0, 0, 0}, 80.0f, material);

            content::SoftGroundPatchSettings patch;
            patch.name = "MudPatch";
            patch.width = patch.length = kPatchSide;
            patch.rutOffset = {0.0f, -0.15f, 0.0f};
            patch.rutRadius = 0.45f;
            patch.easeIn = false;
            patch.repairSpeed = 0.0f;
            patch.colour = {0.30f, 0.22f, 0.14f};
            mPatch = content::AddSoftGroundPatch(scene, {0.0f, 0.03f, 0.0f}, patch);
        });
    }
    engine::GameObject* mPatch = nullptr;
};

TEST_F(SoftGroundDrawingTest, ARutShowsDarkerWetterMudAndThePatchRunsIntoTheGroundWithoutAStep) {
    Frames(2);
    auto* surface = mPatch->GetComponent<game::Furrow_Object>();
    ASSERT_NE(surface, nullptr);
    // Presses 0.1 apart with a radius of 0.45 overlap into one unbroken rut. Stopping at 4 keeps
    // their centres inside the patch, which ends at 4.5.
    for (float z = -4.0f; z <= 4.0f; z += 0.1f) {
        surface->PUBLIC_SCRIPTtype_CreateTrack({0.0f, 0.0f, z}, 0.45f, {0.0f, -0.15f, 0.0f});
    }
    Frames(1);
    const std::vector<Rgb> columns = Columns();
    const int middle = kWidth / 2;
    // At about 0.14 m a column the patch's edge lies some 32 columns from the middle, near column
    // 16, so column 2 shows firm ground only.
    const Rgb ground = columns[2];
    // Takes the darkest of columns 45 to 50, about the rut's width, so the test does not depend on
    // which of them shows the bottom.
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
    // Runs from the left border to column 40, across the patch's edge near column 16. It stops
    // short of the rut, whose own change in brightness would otherwise count as a step.
    for (int x = 1; x <= middle - 8; ++x) {
        largestStep = std::max(largestStep, std::abs(columns[x].Luminance() - columns[x - 1].Luminance()));
    }
    EXPECT_LT(largestStep, 0.35f * whole) << "a hard step across the patch's border";
}

}  // namespace

namespace {

// One even grey without a pattern, put into all three detail slots, so differences in hue between
// the pieces come from the tints and not from the textures.
std::shared_ptr<engine::Texture2D> MidGrey() {
    auto texture = engine::Texture2D::Create(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            texture->SetPixel(x, y, engine::Color(0.5f, 0.5f, 0.5f, 1.0f));
        }
    }
    return texture;
}

// One ground material on three pieces, left to right: flat and low, a 45° face, flat and high. The
// flat ground is tinted green, slopes red, high ground blue.
class GroundLookDrawingTest : public GroundPictureTest {
protected:
    void SetUp() override {
        // From 60 up a column covers about 1.1 m at y = 0, and half of that at y = 30, which is
        // only half as far from the camera.
        Start(60.0f, [](engine::Scene& scene) {
            auto material = engine::Material::Create(engine::ShaderRegistry::kGround);
            material->SetColor("_Color", {0.15f, 0.6f, 0.15f, 1});
            material->SetColor("_SlopeColor", {0.6f, 0.15f, 0.15f, 1});
            material->SetColor("_HighColor", {0.15f, 0.15f, 0.6f, 1});
            material->SetFloat("_HighFrom", 20.0f);
            material->SetFloat("_HighBand", 2.0f);
            const std::shared_ptr<engine::Texture2D> grey = MidGrey();
            for (const char* name : {"_DetailFlat", "_DetailSlope", "_DetailHigh"}) {
                material->SetTexture(name, grey);
            }
            PlaceGround(scene, {-24, 0, 0}, 16.0f, material);
            // Turned about its centre, this piece rises and falls by less than 6, well under the
            // high line at 20, so its steepness alone sets it apart from the flat one.
            PlaceGround(scene, {0, 0, 0}, 16.0f, material)
                ->GetTransform()
                ->SetRotation(engine::EulerToQuat({0, 0, 45}));
            // At 30 it is clear of the high line at 20 by far more than the band of 2, so no blend
            // with the low ground is expected.
            PlaceGround(scene, {18, 30, 0}, 10.0f, material);
        });
    }
};

TEST_F(GroundLookDrawingTest, FlatSteepAndHighGroundEachTakeTheirOwnDetailAndTint) {
    Frames(1);
    const std::vector<Rgb> columns = Columns();
    // Twenty columns left is about x = -21, inside the low piece centred on -24. For the high
    // piece, 26 columns right at half the scale is about x = 14, inside the one centred on 18.
    const Rgb flat = columns[kWidth / 2 - 20];
    const Rgb steep = columns[kWidth / 2];
    const Rgb high = columns[kWidth / 2 + 26];
    // The main tint channel is four times the others (0.6 to 0.15), so a factor of 1.5 leaves a
    // wide margin for light and shading.
    EXPECT_GT(flat.g, 1.5f * std::max(flat.r, flat.b)) << "flat low ground: the flat detail's tint";
    EXPECT_GT(steep.r, 1.5f * std::max(steep.g, steep.b)) << "a 45 degree face: the slope's";
    EXPECT_GT(high.b, 1.3f * std::max(high.r, high.g))
        << "flat ground above the high line: the high ground's";
}

}  // namespace
