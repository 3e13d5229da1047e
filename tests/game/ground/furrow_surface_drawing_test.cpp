/*
 * Runs the surface drawing component in a small real scene and judges it by what reaches the
 * ground's canvas, the brush material and the log. A test builds the scene through DrawingScene,
 * sets public fields or input, then runs frames, because stamping and the choice of graphic happen
 * during a frame. World points link the two ends: ScreenOver turns one into a pointer or touch
 * position, and PixelOver turns the same one into the canvas pixel to read back. The selection
 * button tests reach the component through clicks instead, and the setter tests call its public
 * methods without running a frame.
 */
#include <memory>
#include <set>
#include <vector>

#include "engine/graphics/material.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/shader_registry.h"
#include "engine/log/log.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "game/ground/furrow_surface_drawing.h"
#include "tests/game/ground/ground_fixture.h"
#include "tests/game/ground/track_test_scene.h"

using namespace engine;
using game::Furrow_SurfaceDrawing;
using namespace track_test;

namespace {

// A 10 × 10 ground at the origin (128-pixel canvas in texture mode) under a camera 10 above, and
// the drawing component with three graphics.
void DrawingScene(Scene& s, bool textureMode = true, bool camera = true) {
    TenByTenGround(s, textureMode, 3);
    if (camera)
        AddTopCamera(s, {0, 10, 0});
    auto* drawing = s.CreateObject("drawing")->AddComponent<Furrow_SurfaceDrawing>();
    // Three graphics make 0 to 2 the valid indices, which the fallback, random and button tests
    // depend on.
    drawing->frw_TrackGraphics = {TestGraphic(), TestGraphic(), TestGraphic()};
    drawing->frw_TrackSize = 6;
}

// A widget panel over the middle of the screen, where the ground is, and optionally the event
// system that reports it.
void AddPanel(Scene& s, bool eventSystem) {
    if (eventSystem)
        s.CreateObject("events")->AddComponent<EventSystem>();
    GameObject* panel = s.CreateObject("panel");
    auto* rect = panel->AddComponent<RectTransform>();
    rect->anchoredPosition = {440, 160};
    rect->size = {400, 400};
    panel->AddComponent<Image>();
}

// Canvas pixel over a world point of the ground.
glm::ivec2 PixelOver(const glm::vec3& world) {
    // The ground spans -5 to 5, so dividing by 10 and adding 0.5 gives 0 to 1. Canvas rows count
    // from the top, hence the flipped y. World (2, 0, 3) gives uv (0.7, 0.8), then 89.6 and 25.6,
    // cut to pixel (89, 25).
    const glm::vec2 uv{world.x / 10 + 0.5f, world.z / 10 + 0.5f};
    return {static_cast<int>(uv.x * 128), static_cast<int>(128 - uv.y * 128)};
}

class SurfaceDrawingTest : public TrackFixture {
protected:
    Furrow_SurfaceDrawing* Drawing() { return Comp<Furrow_SurfaceDrawing>("drawing"); }
    // Samples a single canvas pixel. It needs a ground in texture mode, since the render texture
    // is used without a null check.
    float AlphaOver(const glm::vec3& world) {
        const glm::ivec2 p = PixelOver(world);
        return Comp<game::Furrow_Object>("ground")->frw_RenderTex()->GetPixel(p.x, p.y).a;
    }
    // Moves the mouse pointer only. Touches carry their own positions through TouchBegin, and
    // nothing is drawn until the next frame runs.
    void PointAt(const glm::vec3& world) { mInput->SetPointer(ScreenOver(world)); }
};

}  // namespace

// No frame is requested here, so the brush must exist from start-up alone and not from a first
// stamp.
TEST_F(SurfaceDrawingTest, TheBrushIsMadeFromTheBrushShaderAtCreation) {
    StartEngine({[](Scene& s) { DrawingScene(s); }});
    ASSERT_TRUE(Drawing()->frw_BMaterial());
    EXPECT_EQ(Drawing()->frw_BMaterial()->GetShader(), ShaderRegistry::Find(ShaderRegistry::kFurrowBrush));
}

TEST_F(SurfaceDrawingTest, DrawsWhileTheKeyIsHeldWithTheBrushValues) {
    StartEngine({[](Scene& s) { DrawingScene(s); }});
    Drawing()->frw_TrackStrength = 0.7f;
    Drawing()->frw_TrackHeight = 0.2f;
    Drawing()->frw_SelectedTrackGraphicIndex = 1;
    PointAt({2, 0, 3});
    // Two frames with the pointer over the ground but no key. The selected graphic is filled in
    // while drawing, so its staying null shows that the pass stopped before it chose one.
    Frames(2);
    EXPECT_EQ(AlphaOver({2, 0, 3}), 0.0f);
    EXPECT_FALSE(Drawing()->frw_SelectedTrackGraphic);

    mInput->PressKey(KeyCode::Mouse0);
    Frames(1);
    // Opacity 0.7 has to leave more than 0.5 under the pointer, while the point mirrored through
    // the origin stays clear.
    EXPECT_GT(AlphaOver({2, 0, 3}), 0.5f);
    EXPECT_EQ(AlphaOver({-2, 0, -3}), 0.0f);
    // The component's fields are copied to the material when it stamps, so these values can be
    // checked only after a drawing frame.
    EXPECT_FLOAT_EQ(Drawing()->frw_BMaterial()->GetFloat("_Opacity"), 0.7f);
    EXPECT_FLOAT_EQ(Drawing()->frw_BMaterial()->GetFloat("_Height"), 0.2f);
    EXPECT_FLOAT_EQ(Drawing()->frw_BMaterial()->GetFloat("_Rotation"), 0.0f);
    EXPECT_EQ(Drawing()->frw_SelectedTrackGraphic, Drawing()->frw_TrackGraphics[1]);

    // A moving pointer draws a line of stamps.
    PointAt({-2, 0, -3});
    // The key is still down from the first stamp, so one frame after the move is enough to reach
    // the new position.
    Frames(1);
    EXPECT_GT(AlphaOver({-2, 0, -3}), 0.5f);
    EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0);
}

TEST_F(SurfaceDrawingTest, WithoutAMainCameraEveryFrameIsLoggedAndNothingDrawn) {
    StartEngine({[](Scene& s) { DrawingScene(s, true, false); }});
    mInput->PressKey(KeyCode::Mouse0);
    Frames(3);
    // One message per frame: three frames, three entries, with no limit on repeats.
    EXPECT_EQ(mLog.Count("Main Camera is missing in Furrow_SurfaceDrawing!"), 3);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "Main Camera is missing in Furrow_SurfaceDrawing!"));
    // The camera check comes before the graphic is chosen, so the selection is still empty
    // although the key is held.
    EXPECT_FALSE(Drawing()->frw_SelectedTrackGraphic);
}

TEST_F(SurfaceDrawingTest, WithTouchesOnlyTheLastFingerDrawsWithoutAKey) {
    StartEngine({[](Scene& s) { DrawingScene(s); }});
    Drawing()->frw_MobilePlatform = true;
    Frames(1);
    EXPECT_FALSE(Drawing()->frw_SelectedTrackGraphic);
    // Both fingers are down in the same frame and no key is pressed. Finger 4 began last, so its
    // point is stamped and finger 3's point stays clear.
    mInput->TouchBegin(3, ScreenOver({-3, 0, 2}));
    mInput->TouchBegin(4, ScreenOver({3, 0, -2}));
    Frames(1);
    EXPECT_GT(AlphaOver({3, 0, -2}), 0.5f);
    EXPECT_EQ(AlphaOver({-3, 0, 2}), 0.0f);
}

TEST_F(SurfaceDrawingTest, NothingIsDrawnThroughAWidget) {
    for (bool eventSystem : {true, false}) {
        Restart([eventSystem](Scene& s) {
            DrawingScene(s);
            AddPanel(s, eventSystem);
        });
        PointAt({0.5f, 0, 0.5f});
        mInput->PressKey(KeyCode::Mouse0);
        Frames(1);
        // This holds in both rounds, so the different outcome below comes from the event system's
        // presence and not from where the panel lies.
        ASSERT_TRUE(EventSystem::IsPointerOverWidget());
        // Only an event system reports the widget to the drawing.
        EXPECT_EQ(AlphaOver({0.5f, 0, 0.5f}) > 0.5f, !eventSystem) << eventSystem;
        // Lets go of the key so that it is not held while the next round builds its scene.
        mInput->ReleaseKey(KeyCode::Mouse0);
    }
}

TEST_F(SurfaceDrawingTest, ATouchOverAWidgetDrawsNothing) {
    StartEngine({[](Scene& s) {
        DrawingScene(s);
        AddPanel(s, true);
    }});
    Drawing()->frw_MobilePlatform = true;
    // A widget test made with the mouse position would find nothing here and let the stamp
    // through. The touch's own position has to be the one tested.
    mInput->SetPointer({5, 5});  // the mouse pointer is elsewhere
    mInput->TouchBegin(1, ScreenOver({0.5f, 0, 0.5f}));
    Frames(1);
    EXPECT_EQ(AlphaOver({0.5f, 0, 0.5f}), 0.0f);
}

TEST_F(SurfaceDrawingTest, AVertexModeSurfaceTakesNoStamp) {
    StartEngine({[](Scene& s) { DrawingScene(s, false); }});
    mInput->PressKey(KeyCode::Mouse0);
    PointAt({1, 0, 1});
    Frames(2);
    // The graphic was chosen, but the vertex surface was not asked for a canvas stamp.
    EXPECT_TRUE(Drawing()->frw_SelectedTrackGraphic);
    // The surface is passed over quietly: it stays enabled and no error is logged.
    EXPECT_TRUE(Comp<game::Furrow_Object>("ground")->IsEnabled());
    EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0);
}

TEST_F(SurfaceDrawingTest, TheIndexFallsBackToTheFirstAndAnEmptyListDrawsNothing) {
    StartEngine({[](Scene& s) { DrawingScene(s); }});
    mInput->PressKey(KeyCode::Mouse0);
    PointAt({1, 0, 1});
    // With three graphics, 3 is the first index past the end, 7 lies well beyond it and -1 lies
    // below the start. The setter stores each as given, and the correction to 0 comes with the
    // next drawing frame.
    for (int index : {3, -1, 7}) {
        Drawing()->PUBLIC_ChangeTrackGraphic(index);
        EXPECT_EQ(Drawing()->frw_SelectedTrackGraphicIndex, index);
        Frames(1);
        EXPECT_EQ(Drawing()->frw_SelectedTrackGraphicIndex, 0) << index;
        EXPECT_EQ(Drawing()->frw_SelectedTrackGraphic, Drawing()->frw_TrackGraphics[0]);
    }
    Drawing()->frw_TrackGraphics.clear();
    // The loop above left a graphic selected. Without this reset the final check could not tell a
    // kept selection from a new one.
    Drawing()->frw_SelectedTrackGraphic = nullptr;
    Frames(2);
    EXPECT_FALSE(Drawing()->frw_SelectedTrackGraphic);
}

TEST_F(SurfaceDrawingTest, RandomIndicesStayInTheirTruncatedRange) {
    struct Case {
        glm::vec2 range;
        std::set<int> allowed;
    };
    StartEngine({[](Scene& s) { DrawingScene(s); }});
    mInput->PressKey(KeyCode::Mouse0);
    PointAt({1, 0, 1});
    Drawing()->frw_RandomizeTrackDrawing = true;
    // Both ends are cut to whole numbers and the upper one is excluded: 1.9 to 2.9 becomes 1 to 2
    // and yields only 1. Equal ends yield that value, so 2 to 2 gives 2. With 0 to 5, draws of 3
    // and 4 are out of range and fall back to 0.
    for (const Case& c :
         {Case{{0, 3}, {0, 1, 2}}, Case{{0, 5}, {0, 1, 2}}, Case{{1.9f, 2.9f}, {1}}, Case{{2, 2}, {2}}}) {
        Drawing()->frw_RandomizeIndex = c.range;
        std::set<int> seen;
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            seen.insert(Drawing()->frw_SelectedTrackGraphicIndex);
            // The index is read after the fallback, so it must be valid for the list and name the
            // graphic in use.
            EXPECT_EQ(Drawing()->frw_SelectedTrackGraphic,
                      Drawing()->frw_TrackGraphics[Drawing()->frw_SelectedTrackGraphicIndex]);
        }
        for (int index : seen)
            EXPECT_TRUE(c.allowed.count(index)) << index << " drawn from " << c.range.x << ".." << c.range.y;
        if (c.allowed.size() == 3) {
            // If draws are even, 0 to 3 misses a given index with chance (2/3)^60, about 3 in
            // 10^11. For 0 to 5, index 1 has one share in five and is missed about 1.5 times in a
            // million.
            EXPECT_EQ(seen.size(), 3u);  // 60 draws cover three indices
        }
    }
}

TEST_F(SurfaceDrawingTest, SelectionButtonsAreBuiltUnderTheLayoutParent) {
    struct Case {
        float imageSize;
        float side;
    };
    // Sizes of 5 or less, negative ones included, are replaced by 20, and larger ones are kept.
    // The pair 5 and 5.5 brackets that limit.
    for (Case c : {Case{50, 50}, Case{5, 20}, Case{5.5f, 5.5f}, Case{-3, 20}}) {
        // The listener below outlives the setup lambda, so the click list is shared instead of
        // captured by reference.
        auto clicks = std::make_shared<std::vector<int>>();
        Restart([c, clicks](Scene& s) {
            DrawingScene(s);
            GameObject* bar = s.CreateObject("bar");
            bar->AddComponent<RectTransform>();
            auto* drawing = s.FindObject("drawing")->GetComponent<Furrow_SurfaceDrawing>();
            drawing->frw_LoadTracksIntoLayoutGroup = true;
            drawing->frw_LayoutGroupParent = bar->GetTransform();
            drawing->frw_ImageSize = c.imageSize;
            // The additional event is optional and starts out empty, so it has to be created
            // before a listener can be added.
            drawing->frw_AdditionalOnClickEvent.emplace();
            Ref<Furrow_SurfaceDrawing> self(drawing);
            // The listener records the index as it stands when called. Had the event been sent
            // before the selection changed, it would record the old index and not 2.
            drawing->frw_AdditionalOnClickEvent->AddListener(
                [clicks, self] { clicks->push_back(self->frw_SelectedTrackGraphicIndex); });
        });
        Frames(1);
        Transform* bar = Obj("bar")->GetTransform();
        ASSERT_EQ(bar->ChildCount(), 3);
        for (int i = 0; i < 3; ++i) {
            GameObject* b = bar->GetChild(i)->GetGameObject();
            // The name is more than a label: the click handler parses it to find the index to
            // select.
            EXPECT_EQ(b->Name(), std::to_string(i));
            EXPECT_EQ(b->GetComponent<RectTransform>()->size, glm::vec2(c.side)) << c.imageSize;
            auto* image = b->GetComponent<Image>();
            auto* button = b->GetComponent<Button>();
            ASSERT_TRUE(image && button);
            EXPECT_EQ(image->Sprite(), Drawing()->frw_TrackGraphics[i]);
            EXPECT_EQ(button->targetGraphic.Get(), image);
            // Only the highlight colour is made fully transparent, and the normal colour keeps its
            // default.
            EXPECT_EQ(button->colors.highlightedColor, glm::vec4(0.0f));
            EXPECT_EQ(button->colors.normalColor, ColorBlock{}.normalColor);
        }
        // The replacement size is also written back to the component's own field.
        EXPECT_FLOAT_EQ(Drawing()->frw_ImageSize, c.side);
        bar->GetChild(2)->GetGameObject()->GetComponent<Button>()->Click();
        EXPECT_EQ(Drawing()->frw_SelectedTrackGraphicIndex, 2);
        EXPECT_EQ(*clicks, std::vector<int>{2});  // sent after the selection changed
        bar->GetChild(0)->GetGameObject()->GetComponent<Button>()->Click();
        EXPECT_EQ(Drawing()->frw_SelectedTrackGraphicIndex, 0);
    }
}

TEST_F(SurfaceDrawingTest, ButtonsNeedTheOptionAndAParent) {
    StartEngine({[](Scene& s) {
        DrawingScene(s);
        GameObject* bar = s.CreateObject("bar");
        bar->AddComponent<RectTransform>();
        // This component has the parent but not the option, and the second one below has the
        // option but not the parent. Either half alone must build nothing.
        s.FindObject("drawing")->GetComponent<Furrow_SurfaceDrawing>()->frw_LayoutGroupParent =
            bar->GetTransform();
        auto* second = s.CreateObject("second")->AddComponent<Furrow_SurfaceDrawing>();
        second->frw_LoadTracksIntoLayoutGroup = true;
        second->frw_TrackGraphics = {TestGraphic()};
    }});
    Frames(1);
    EXPECT_EQ(Obj("bar")->GetTransform()->ChildCount(), 0);
    // A button for the first graphic would be named "0", so this rules out one created loose in
    // the scene.
    EXPECT_EQ(Obj("0"), nullptr);
}

TEST_F(SurfaceDrawingTest, ButtonNamesAreReadAsDecimalIndices) {
    StartEngine({[](Scene& s) {
        DrawingScene(s);
        GameObject* bar = s.CreateObject("bar");
        bar->AddComponent<RectTransform>();
        auto* drawing = s.FindObject("drawing")->GetComponent<Furrow_SurfaceDrawing>();
        drawing->frw_LoadTracksIntoLayoutGroup = true;
        drawing->frw_LayoutGroupParent = bar->GetTransform();
    }});
    Frames(1);
    Button* button = Obj("bar")->GetTransform()->GetChild(1)->GetGameObject()->GetComponent<Button>();
    struct Case {
        const char* name;
        int expected;  // -100: the selection stays
    };
    // Surrounding white space and a single leading sign are accepted. Other characters, an empty
    // name, two signs or a number beyond the int range leave the selection alone. No range check
    // is made here, so -4 is stored as it is.
    for (Case c : {Case{" 2 ", 2}, Case{"+1", 1}, Case{"-4", -4}, Case{"\t0\n", 0}, Case{"x1", -100},
                   Case{"1.5", -100}, Case{"", -100}, Case{"+-1", -100}, Case{"99999999999", -100}}) {
        // The marker is put back in each round, because a value left by the previous name could
        // pass for a result. None of the names parses to -100.
        Drawing()->frw_SelectedTrackGraphicIndex = -100;
        button->GetGameObject()->SetName(c.name);
        button->Click();
        EXPECT_EQ(Drawing()->frw_SelectedTrackGraphicIndex, c.expected) << "'" << c.name << "'";
    }
}

TEST_F(SurfaceDrawingTest, TheSelectedGraphicIsShownOnAnImage) {
    StartEngine({[](Scene& s) {
        DrawingScene(s);
        s.CreateObject("preview")->AddComponent<Image>();
    }});
    auto* image = Comp<Image>("preview");
    // No drawing frame has run, so the image's graphic must be looked up by index and not taken
    // from the selected graphic field.
    Drawing()->frw_SelectedTrackGraphicIndex = 2;
    Drawing()->PUBLIC_SetImageToSelectedTrack(image);
    EXPECT_EQ(image->Sprite(), Drawing()->frw_TrackGraphics[2]);
    Drawing()->frw_SelectedTrackGraphicIndex = 5;  // outside: nothing
    Drawing()->PUBLIC_SetImageToSelectedTrack(image);
    EXPECT_EQ(image->Sprite(), Drawing()->frw_TrackGraphics[2]);
    // With an empty list even index 0 is out of range, and the call has to return without an
    // error.
    Drawing()->frw_TrackGraphics.clear();
    Drawing()->frw_SelectedTrackGraphicIndex = 0;
    Drawing()->PUBLIC_SetImageToSelectedTrack(image);
    EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0);
}

TEST_F(SurfaceDrawingTest, SizeStrengthAndHeightComeFromValuesOrSliders) {
    StartEngine({[](Scene& s) {
        DrawingScene(s);
        auto* slider = s.CreateObject("slider")->AddComponent<Slider>();
        slider->SetRange(0, 500);
    }});
    Furrow_SurfaceDrawing* d = Drawing();
    auto* slider = Comp<Slider>("slider");
    d->PUBLIC_ChangeTrackSize(-5);  // no clamping
    d->PUBLIC_ChangeTrackStrength(3);
    d->PUBLIC_ChangeTrackHeight(-1);
    EXPECT_EQ(d->frw_TrackSize, -5);
    EXPECT_EQ(d->frw_TrackStrength, 3);
    EXPECT_EQ(d->frw_TrackHeight, -1);
    slider->SetValue(120);
    d->PUBLIC_ChangeTrackSize(*slider);
    slider->SetValue(0.5f);
    d->PUBLIC_ChangeTrackStrength(*slider);
    slider->SetValue(0.25f);
    d->PUBLIC_ChangeTrackHeight(*slider);
    // One slider stood at 120, 0.5 and 0.25 in turn. Comparing after all three calls shows that
    // each value was copied at its call and not read later.
    EXPECT_EQ(d->frw_TrackSize, 120);
    EXPECT_EQ(d->frw_TrackStrength, 0.5f);
    EXPECT_EQ(d->frw_TrackHeight, 0.25f);
}
