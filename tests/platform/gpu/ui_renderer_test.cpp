/*
 * Draws UI scenes offscreen with UiRenderer and checks both the pixels and the renderer's counts
 * of draw calls and uploaded bytes. One test runs the game's own scenes as far as the main menu,
 * the others build one or two widgets by hand. MakeContext sets up the GL context, the screen size
 * and the renderer; Draw clears, draws the active scene and reads the picture back. GL objects
 * belong to the context they were made in, so they have to be released before mGl is replaced or
 * reset.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "content/build_list.h"
#include "engine/core/engine_loop.h"
#include "engine/graphics/texture2d.h"
#include "engine/render/screen.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/animator.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "platform/gpu/ui_renderer.h"
#include "tests/platform/gpu/offscreen_gl.h"
#include "tests/platform/interface/shared_atlas.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_prefs.h"

using namespace engine;
using platform::gpu::UiRenderer;

namespace {

struct Pixels {
    std::vector<std::uint8_t> data;
    int width = 0;
    int height = 0;
    // Four bytes a pixel, row after row, with no bounds check: x and y must lie inside the
    // picture.
    glm::ivec4 At(int x, int y) const {
        const std::uint8_t* p =
            &data[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    /// Pixels inside the rectangle (screen pixels, y up) for which the test holds.
    template <class F>
    int Count(const ScreenRect& r, F test) const {
        int n = 0;
        // The lower bounds are included and the upper ones left out, so a rectangle at (0, 0) of
        // size 25 x 10 visits exactly 250 pixels. The rectangle must lie inside the picture, since
        // At indexes the data directly.
        for (int y = static_cast<int>(r.Min().y); y < static_cast<int>(r.Max().y); ++y) {
            for (int x = static_cast<int>(r.Min().x); x < static_cast<int>(r.Max().x); ++x)
                n += test(At(x, y)) ? 1 : 0;
        }
        return n;
    }
};

bool IsLabelWhite(glm::ivec4 p) {
    return p.x > 235 && p.y > 235 && p.z > 235;
}

bool IsButtonOrange(glm::ivec4 p) {
    return p.x > 200 && p.y > 110 && p.y < 170 && p.z < 70;
}

class UiDrawing : public testing_support::EngineFixture {
protected:
    // Can be called again for another size: the old context's resources are released while it
    // still exists. mUi is not released here, so a caller that comes back must have done that
    // first. Without a GL context it returns quietly, and SKIP_WITHOUT_GL right after the call
    // ends the test.
    void MakeContext(int width, int height) {
        if (mGl && mGl->Ok())
            mResources.ReleaseAll();
        mGl.reset();
        mGl = std::make_unique<testing_support::OffscreenGl>(width, height);
        if (!mGl->Ok())
            return;
        Screen::SetSize(width, height);
        mUi.UseFont(testing_support::ShippedFont());
        ASSERT_TRUE(mUi.Initialise(mGl->Flavour(), mResources));
    }
    void TearDown() override {
        if (mGl && mGl->Ok()) {
            mUi.Release();
            mResources.ReleaseAll();
        }
        mGl.reset();
        EngineFixture::TearDown();
        // The screen size is static state that MakeContext changed, so it is put back for the
        // tests that follow.
        Screen::Reset();
    }
    Pixels Draw(const glm::vec4& background = {0, 0, 0, 1}) {
        mGl->Clear(background);
        mUi.Draw(*Active(), mGl->Width(), mGl->Height());
        return {mGl->Read(), mGl->Width(), mGl->Height()};
    }

    std::unique_ptr<testing_support::OffscreenGl> mGl;
    platform::gpu::GpuResources mResources;
    UiRenderer mUi;
};

// A macro and not a function, because GTEST_SKIP returns from the function it is expanded in,
// which has to be the test body itself.
#define SKIP_WITHOUT_GL()   \
    if (!mGl || !mGl->Ok()) \
    GTEST_SKIP() << "no GL context can be made here (" << (mGl ? mGl->Why() : "") << ")"

}  // namespace

TEST_F(UiDrawing, EveryMainMenuButtonShowsItsLabelInsideTheRectangleThePointerUses) {
    engine::TempPrefs prefs;
    // 16:9 at the reference size and a phone's 19.5:9.
    for (glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(1170, 540)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        MakeContext(size.x, size.y);
        SKIP_WITHOUT_GL();
        mEngine = std::make_unique<engine::Engine>(content::BuildList());
        ASSERT_TRUE(mEngine->Start(0));
        // Start(0) begins in the first scene of the build list; the game gets at most 1200 frames
        // to reach scene 1 by itself, so a stuck start fails instead of hanging.
        for (int i = 0; i < 1200 && mEngine->Scenes().ActiveBuildIndex() != 1; ++i)
            Frames(1);
        ASSERT_EQ(mEngine->Scenes().ActiveBuildIndex(), 1);
        Frames(30);
        const Pixels pixels = Draw({0.3f, 0.4f, 0.5f, 1});
        // The panels and texts in few batches; the wheel beside the coins brings its own picture.
        EXPECT_LE(mUi.Stats().drawCalls, 3);
        for (const char* name :
             {"Start", "Garage", "LevelSelect", "Settings", "RewardedVideo", "Review", "Exit"}) {
            SCOPED_TRACE(name);
            GameObject* button = nullptr;
            for (GameObject* o : Active()->Objects()) {
                if (o->Name() == name && o->ActiveInHierarchy())
                    button = o;
            }
            ASSERT_NE(button, nullptr);
            const ScreenRect rect = button->GetComponent<RectTransform>()->ScreenRectangle();
            // Ties the picture to the input: the rectangle whose pixels are counted below is the
            // one in which the pointer finds this button.
            ASSERT_EQ(EventSystem::WidgetAt(rect.Center()), button);
            EXPECT_GT(pixels.Count(rect, IsLabelWhite), 30);
            // The button's colour fills the rectangle up to its edge, and stops there.
            const ScreenRect inner{rect.position + glm::vec2(3, rect.size.y * 0.5f - 2), {3, 4}};
            // Both samples are 3 x 4 = 12 pixels at mid-height. This one starts 3 pixels inside
            // the left edge and the other ends 3 pixels outside it, which leaves the edge's own
            // pixels out of the count.
            EXPECT_EQ(pixels.Count(inner, IsButtonOrange), 12);
            const ScreenRect outside{rect.position + glm::vec2(-6, rect.size.y * 0.5f - 2), {3, 4}};
            EXPECT_EQ(pixels.Count(outside, IsButtonOrange), 0);
        }
        // The next round's MakeContext destroys this context, so the renderer lets go of its GL
        // objects now.
        mUi.Release();
        mEngine.reset();
    }
}

TEST_F(UiDrawing, HalfFilledBarsCoverHalfAndFadesDarkenStepByStep) {
    StartEngine({[](Scene& s) {
        GameObject* bar = s.CreateObject("Bar");
        auto* rect = bar->AddComponent<RectTransform>();
        rect->anchoredPosition = {0, 0};
        rect->size = {200, 40};
        auto* image = bar->AddComponent<Image>();
        image->SetColor({1, 0, 0, 1});
        image->SetFillAmount(0.5f);
        GameObject* fade = s.CreateObject("Fade");
        fade->AddComponent<RectTransform>()->size = {1280, 720};
        fade->AddComponent<Image>()->SetColor({0, 0, 0, 1});
        // The image is opaque black over the whole screen, yet the first picture below must show
        // white and red: the animator has to keep it invisible until FadeOut is set.
        fade->AddComponent<Animator>()->opacityParameter = "FadeOut";
    }});
    MakeContext(320, 180);
    SKIP_WITHOUT_GL();
    // 200 x 40 layout pixels are 50 x 10 on a quarter-size screen; half of it is filled.
    Pixels pixels = Draw({1, 1, 1, 1});
    auto red = [](glm::ivec4 p) { return p.x > 200 && p.y < 40 && p.z < 40; };
    EXPECT_EQ(pixels.Count({{0, 0}, {25, 10}}, red), 250);
    EXPECT_EQ(pixels.Count({{25, 0}, {25, 10}}, red), 0);

    Active()->FindObject("Fade")->GetComponent<Animator>()->SetBool("FadeOut", true);
    int last = 255;
    for (int step = 0; step < 3; ++step) {
        Frames(20);
        pixels = Draw({1, 1, 1, 1});
        // This pixel is outside the bar, so it shows the white background through the black image:
        // at an opacity of 0.5 it would read about 128.
        const int grey = pixels.At(200, 100).x;
        EXPECT_LT(grey, last - 40) << "step " << step;
        last = grey;
    }
    EXPECT_LT(last, 10);
}

TEST_F(UiDrawing, PicturesAndQuadsAreUploadedOnceAndAgainOnlyWhenTheyChange) {
    std::shared_ptr<Texture2D> picture = Texture2D::Create(4, 4);
    for (Color32& c : picture->Pixels())
        c = Color32{0, 255, 0, 255};
    StartEngine({[picture](Scene& s) {
        GameObject* o = s.CreateObject("Picture");
        o->AddComponent<RectTransform>()->size = {640, 360};
        o->AddComponent<Image>()->SetSprite(picture);
    }});
    MakeContext(320, 180);
    SKIP_WITHOUT_GL();
    Pixels pixels = Draw();
    EXPECT_EQ(pixels.At(80, 45), glm::ivec4(0, 255, 0, 255));
    const std::uint64_t vertexBytes = 4 * sizeof(platform::interface::UiVertex);
    // The picture is 4 x 4 pixels of 4 bytes, 64 bytes in all, and its one quad has four vertices.
    // The atlas comes on top, hence greater and not equal.
    EXPECT_GT(mUi.Stats().uploadedBytes, 64u + vertexBytes) << "the atlas and the picture go up first";

    Draw();
    EXPECT_EQ(mUi.Stats().uploadedBytes, 0u) << "an unchanged frame sends nothing";
    picture->SetPixel32(0, 0, Color32{0, 0, 255, 255});
    pixels = Draw();
    EXPECT_EQ(mUi.Stats().uploadedBytes, 64u) << "a changed picture sends its pixels, not the quads";
    EXPECT_EQ(mUi.Stats().drawCalls, 1);
    // The widget covers 160 x 90 screen pixels, so each texel is 40 wide and 22.5 high. With y up,
    // (5, 85) falls in the top left texel, which is pixel (0, 0) of the picture.
    EXPECT_EQ(pixels.At(5, 85), glm::ivec4(0, 0, 255, 255)) << "the quads kept on the GPU are still drawn";

    Active()->FindObject("Picture")->GetComponent<RectTransform>()->size = {320, 360};
    Draw();
    EXPECT_EQ(mUi.Stats().uploadedBytes, vertexBytes) << "a moved quad sends the vertices";

    // The stats lines are drawn over the widgets every frame: neither overwrites the other's quads.
    const std::vector<platform::gpu::UiTextLine> lines{{"60 fps", {8.0f, 8.0f}}};
    // The first round may upload both sets of quads. In the second both must still be on the GPU;
    // if they shared storage, each draw would have to send its own again.
    for (int frame = 0; frame < 2; ++frame) {
        Draw();
        const std::uint64_t widgets = mUi.Stats().uploadedBytes;
        mUi.DrawTextLines(lines, mGl->Width(), mGl->Height());
        if (frame == 1) {
            EXPECT_EQ(widgets, 0u);
            EXPECT_EQ(mUi.Stats().uploadedBytes, 0u);
        }
    }
}
