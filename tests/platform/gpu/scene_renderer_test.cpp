/*
 * Draws a small scene through SceneRenderer into a real GL window and checks how many bytes each
 * frame uploads, what the picture shows at six quality levels, and that GPU copies go away with
 * the scene. The fixture opens the context, initialises the renderer and only then starts the
 * engine with a scene builder. Tests change the mesh, the canvas or a transform between draws and
 * read the effect from the renderer's statistics or from the framebuffer.
 */
#include "platform/gpu/scene_renderer.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/shader_registry.h"
#include "engine/graphics/texture2d.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "platform/gpu/render_quality.h"
#include "platform/gpu/screenshot.h"
#include "tests/platform/gpu/gl_test_context.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/mesh_builders.h"

namespace {

using platform::gpu::GpuResources;
using platform::gpu::SceneRenderer;

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr std::uint64_t kVertexBytes = GpuResources::kVertexFloats * sizeof(float);

using testing_support::FlatQuad;

// A camera above a red quad standing up in front of it, and a ground plane showing a canvas.
class SceneRendererTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        // Initialise needs the flavour of an open context, so the order of these two lines
        // matters. An ASSERT that fails here skips the test body, but gtest still runs TearDown.
        ASSERT_TRUE(mGl.Open());
        ASSERT_TRUE(mRenderer.Initialise(mGl.Window().Flavour()));
        StartEngine({[this](engine::Scene& scene) {
            engine::GameObject* camera = scene.CreateObject("Main Camera");
            camera->SetTag("MainCamera");
            camera->GetTransform()->SetPosition({0, 2, -6});
            camera->AddComponent<engine::Camera>();
            // Aimed at the box's position, so the centre pixel of the picture falls on the quad.
            // The camera's position must be set before this, as the direction is taken from it.
            camera->GetTransform()->LookAt({0, 1, 0});

            engine::GameObject* box = scene.CreateObject("Box");
            box->GetTransform()->SetPosition({0, 1, 0});
            // The quad is built flat in the xz plane; a turn of -90 degrees about x points its
            // upward side to negative z, where the camera stands.
            box->GetTransform()->SetRotation(engine::EulerToQuat({-90, 0, 0}));
            box->AddComponent<engine::MeshFilter>()->SetSharedMesh(mQuad);
            auto paint = engine::Material::Create(engine::ShaderRegistry::kStandard);
            paint->SetColor("_Color", {1, 0, 0, 1});
            box->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(paint);

            engine::GameObject* ground = scene.CreateObject("Ground");
            ground->AddComponent<engine::MeshFilter>()->SetSharedMesh(FlatQuad(40));
            auto material = engine::Material::Create(engine::ShaderRegistry::kGround);
            material->SetTexture("_DispTex", mCanvas);
            material->SetColor("_Color", {0.55f, 0.47f, 0.36f, 1});
            ground->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
        }});
    }
    void TearDown() override {
        // GL objects are deleted while mGl still holds the context. mGl is declared before
        // mRenderer, so it is also destroyed after it.
        mRenderer.Release();
        EngineFixture::TearDown();
    }
    std::uint64_t Draw() {
        mRenderer.Render(Active(), kWidth, kHeight);
        return mRenderer.LastFrame().uploadedBytes;
    }

    testing_support::GlTestContext mGl;
    SceneRenderer mRenderer;
    std::shared_ptr<engine::Mesh> mQuad = FlatQuad(2);
    std::shared_ptr<engine::RenderTexture> mCanvas = engine::RenderTexture::Create(32, 32);
};

TEST_F(SceneRendererTest, OnlyWhatChangedIsUploadedAgain) {
    ASSERT_GT(Draw(), 0u);
    EXPECT_EQ(Draw(), 0u) << "a scene drawn twice without changes uploads nothing the second time";

    mQuad->SetVerticesAt(std::vector<int>{2}, std::vector<glm::vec3>{{-1, 0, 1.2f}});
    EXPECT_EQ(Draw(), kVertexBytes) << "one vertex moved uploads that vertex only";
    // Indexes 1 and 2 are neighbours, so the changed range holds exactly two vertices.
    mQuad->SetVerticesAt(std::vector<int>{1, 2}, std::vector<glm::vec3>{{1, 0, -1}, {-1, 0, 1}});
    EXPECT_EQ(Draw(), 2 * kVertexBytes);

    mCanvas->SetPixel(3, 4, {1, 1, 0, 1});
    mCanvas->SetPixel(5, 4, {1, 1, 0, 1});
    // The pixels at x = 3 and x = 5 span a rectangle 3 wide and 1 high, so the untouched pixel
    // between them goes too: 3 pixels x 4 channels x 2 bytes = 24 bytes.
    EXPECT_EQ(Draw(), 3u * 4u * 2u) << "the canvas goes up by its changed rectangle, as half floats";

    Active()->Find("Box")->GetTransform()->SetPosition({0, 1.5f, 0});
    EXPECT_EQ(Draw(), sizeof(glm::mat4)) << "a moved object sends its instance only";
    EXPECT_EQ(Draw(), 0u);
}

TEST_F(SceneRendererTest, DrawsTheLitObjectOverSkyAndGroundAtEveryQuality) {
    // The upper levels draw through a multisampled target into a window without alpha.
    constexpr int kLevels = 6;
    for (int level = 0; level < kLevels; ++level) {
        SCOPED_TRACE("quality level " + std::to_string(level));
        const platform::gpu::RenderQuality quality = platform::gpu::RenderQuality::ForLevel(level, kLevels);
        mRenderer.OverrideQuality(quality);
        // No scene first: the window is cleared, so a picture left from the level before cannot
        // pass for this one.
        mRenderer.Render(nullptr, kWidth, kHeight);
        Draw();
        std::shared_ptr<engine::Texture2D> picture = platform::gpu::ReadFramebuffer(kWidth, kHeight);
        ASSERT_TRUE(picture);
        const engine::Color32 centre = picture->GetPixel32(kWidth / 2, kHeight / 2);
        EXPECT_GT(centre.r, 2 * centre.g) << "the red quad in the middle";
        EXPECT_GT(centre.r, 2 * centre.b);
        // Row 0 is the top of the picture here: y = 1 samples the sky and y = 62 the ground.
        const engine::Color32 top = picture->GetPixel32(kWidth / 2, 1);
        EXPECT_GT(top.b, top.r) << "sky above";
        const engine::Color32 bottom = picture->GetPixel32(kWidth / 2, kHeight - 2);
        EXPECT_GT(bottom.r, bottom.b) << "brown ground below";
        EXPECT_GE(mRenderer.LastFrame().drawCalls, 3);
        EXPECT_LE(mRenderer.LastFrame().drawCalls, 6);
        EXPECT_EQ(mRenderer.Quality().msaaSamples, quality.msaaSamples)
            << "the test driver can multisample into this window";
    }
}

TEST_F(SceneRendererTest, ResourcesOfAnUnloadedSceneAreReleased) {
    Draw();
    EXPECT_GT(mRenderer.Resources().MeshCount(), 0);
    EXPECT_GT(mRenderer.Resources().TextureCount(), 0);
    // The fixture shares ownership of the mesh and the canvas, so its own pointers must go as well
    // as the scene's; an object still held here would outlive Shutdown.
    mQuad.reset();
    mCanvas.reset();
    Eng().Shutdown();  // unloads the scene
    mRenderer.Render(nullptr, kWidth, kHeight);
    EXPECT_EQ(mRenderer.Resources().MeshCount(), 0);
    EXPECT_EQ(mRenderer.Resources().TextureCount(), 0);
}

}  // namespace
