/*
 * Checks how rectangles laid out for a 1280x720 reference reach real screens of other shapes,
 * first through LayoutScaler alone and then through a running scene. The scaler tests walk one
 * table of screens with worked scales and offsets, and map each result back to the layout to prove
 * the inverse. The scene tests build widgets, change the global screen size, and expect the drawn
 * rectangle, the pointer's hit and the layout rectangle to agree. The last test fixes the order in
 * which overlapping widgets are drawn and hit.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/screen.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/draw_order.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_scaler.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

// Compares within 1e-3 of a pixel, since scales such as 0.8 have no exact float value. A failure
// is reported at these lines, so callers that loop over screens add a SCOPED_TRACE to tell which
// screen failed.
void ExpectRect(const ScreenRect& actual, glm::vec2 position, glm::vec2 size) {
    EXPECT_NEAR(actual.position.x, position.x, 1e-3f);
    EXPECT_NEAR(actual.position.y, position.y, 1e-3f);
    EXPECT_NEAR(actual.size.x, size.x, 1e-3f);
    EXPECT_NEAR(actual.size.y, size.y, 1e-3f);
}

// One screen with the values worked out by hand. The scale is the smaller of width / 1280 and
// height / 720, and the offset is half of what the scaled reference leaves free. For 1024x768 that
// is min(0.8, 1.067) = 0.8, and (768 - 576) / 2 = 96 on y. For 2340x1080 it is 1.5, and (2340 -
// 1920) / 2 = 210 on x.
struct ScreenCase {
    glm::vec2 screen;
    float scale;
    glm::vec2 offset;
};

// 16:9 at the reference and above it, 4:3, and a phone's 19.5:9, all landscape.
const ScreenCase kScreens[] = {
    {{1280, 720}, 1.0f, {0, 0}},
    {{1920, 1080}, 1.5f, {0, 0}},
    {{1024, 768}, 0.8f, {0, 96}},
    {{2340, 1080}, 1.5f, {210, 0}},
};

}  // namespace

TEST(LayoutScaler, FitsTheReferenceScreenCentredAndStretchesRectanglesOnItsEdges) {
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        const LayoutScaler scaler(c.screen);
        EXPECT_NEAR(scaler.Scale(), c.scale, 1e-5f);
        // The offset is wrapped in a rectangle of zero size just to reuse the tolerance of
        // ExpectRect.
        ExpectRect({scaler.Offset(), {}}, c.offset, {});

        // A button inside the screen keeps its shape, scaled, and stays inside the screen.
        const ScreenRect button{{40, 60}, {260, 56}};
        const ScreenRect shown = scaler.ToScreen(button);
        ExpectRect(shown, c.offset + button.position * c.scale, button.size * c.scale);
        EXPECT_GE(shown.Min().x, 0.0f);
        EXPECT_LE(shown.Max().y, c.screen.y);

        // Full-screen panels and overlays cover the whole screen; a bar along the bottom edge
        // stretches across it.
        ExpectRect(scaler.ToScreen({{0, 0}, {1280, 720}}), {0, 0}, c.screen);
        // Only sides lying on a reference edge move to the screen edge. The bar's top at 40 is an
        // inner side and gets the plain mapping, so on 1024x768 the bar is 96 + 32 = 128 high.
        const ScreenRect bar = scaler.ToScreen({{0, 0}, {1280, 40}});
        ExpectRect(bar, {0, 0}, {c.screen.x, c.offset.y + 40 * c.scale});

        // The inverse gives back every rectangle the mapping made.
        for (const ScreenRect& r :
             {button, ScreenRect{{0, 0}, {1280, 720}}, ScreenRect{{1060, 640}, {220, 80}}}) {
            // The third rectangle ends at (1280, 720), so its right and top sides were stretched.
            // On 2340x1080 its right side is at 2340, and undoing only offset and scale would give
            // (2340 - 210) / 1.5 = 1420. The inverse has to recognise the screen edge to return
            // 1280.
            const ScreenRect back = scaler.ToLayout(scaler.ToScreen(r));
            ExpectRect(back, r.position, r.size);
        }
    }
}

// The screen size is global state that outlives a test's engine. Without the reset, 2340x1080
// would leak into whichever test runs next in the process.
class LayoutOnScreen : public testing_support::EngineFixture {
protected:
    void TearDown() override {
        EngineFixture::TearDown();
        Screen::Reset();
    }
};

TEST_F(LayoutOnScreen, ThePointerFindsWidgetsWhereTheScaledLayoutPutsThem) {
    StartEngine({[](Scene& s) {
        GameObject* panel = s.CreateObject("Panel");
        auto* rect = panel->AddComponent<RectTransform>();
        rect->size = {1280, 720};
        GameObject* button = s.CreateObject("Button", panel);
        auto* buttonRect = button->AddComponent<RectTransform>();
        buttonRect->anchoredPosition = {40, 60};
        buttonRect->size = {260, 56};
        button->AddComponent<Image>();
    }});
    // Set after the scene is built, so the rectangles below must follow the current size and not
    // the one at creation.
    Screen::SetSize(2340, 1080);
    GameObject* button = Active()->FindObject("Button");
    const ScreenRect shown = button->GetComponent<RectTransform>()->ScreenRectangle();
    ExpectRect(shown, glm::vec2(210, 0) + glm::vec2(40, 60) * 1.5f, glm::vec2(260, 56) * 1.5f);
    // The button is shown from (270, 90) with size 390x84. The panel covers the whole screen but
    // has no Image, which is why the point tried next, outside the button, finds nothing.
    EXPECT_EQ(EventSystem::WidgetAt(shown.Center()), button);
    // Where the unscaled layout would have put it there is nothing now.
    EXPECT_EQ(EventSystem::WidgetAt({45, 65}), nullptr);

    // Placing by a screen rectangle is the inverse.
    button->GetComponent<RectTransform>()->SetScreenRectangle(shown);
    ExpectRect(button->GetComponent<RectTransform>()->LayoutRectangle(), {40, 60}, {260, 56});
}

TEST(LayoutScaler, AnchoredRectanglesKeepTheirDistanceToTheChosenScreenEdges) {
    // A 150 px control 30 px from a reference corner, on each screen shape, anchored to each corner.
    const ScreenRect control{{30, 30}, {150, 150}};
    const ScreenRect farControl{{1100, 540}, {150, 150}};
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        const LayoutScaler scaler(c.screen);
        ExpectRect(scaler.ToScreen(control, {0, 0}), glm::vec2(30 * c.scale), glm::vec2(150 * c.scale));
        // The anchor decides how the free space is shared: 0 puts it all after the layout, 1 all
        // before it, 0.5 half on each side. On 2340x1080 the control's right side is 1250 * 1.5 +
        // 420 = 2295, which is 45 or 30 * 1.5 from the edge.
        const ScreenRect topRight = scaler.ToScreen(farControl, {1, 1});
        EXPECT_NEAR(c.screen.x - topRight.Max().x, 30 * c.scale, 1e-3f);
        EXPECT_NEAR(c.screen.y - topRight.Max().y, 30 * c.scale, 1e-3f);
        // Centred is the plain mapping, away from the edges.
        ExpectRect(scaler.ToScreen(control, {0.5f, 0.5f}), c.offset + control.position * c.scale,
                   control.size * c.scale);
        for (glm::vec2 anchor :
             {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(0.5f, 1), glm::vec2(0.25f, 0.75f)}) {
            // The inverse needs the same anchor as the mapping, as the screen rectangle alone does
            // not tell how the free space was shared.
            const ScreenRect back = scaler.ToLayout(scaler.ToScreen(control, anchor), anchor);
            ExpectRect(back, control.position, control.size);
        }
    }
}

TEST_F(LayoutOnScreen, AnAnchoredGroupTakesItsChildrenToItsEdgeAndThePointerFindsThemThere) {
    StartEngine({[](Scene& s) {
        GameObject* group = s.CreateObject("Group");
        auto* rect = group->AddComponent<RectTransform>();
        rect->size = {1280, 720};
        // Set on the group alone; the button below gets no anchor of its own and must take this
        // one from its parent.
        rect->screenAnchor = glm::vec2(1.0f, 0.0f);
        GameObject* button = s.CreateObject("Button", group);
        auto* buttonRect = button->AddComponent<RectTransform>();
        buttonRect->anchoredPosition = {1100, 30};
        buttonRect->size = {150, 150};
        button->AddComponent<Image>();
    }});
    Screen::SetSize(2340, 1080);
    GameObject* button = Active()->FindObject("Button");
    const ScreenRect shown = button->GetComponent<RectTransform>()->ScreenRectangle();
    // The button's left side is 180 layout units from the right edge, its width of 150 plus a gap
    // of 30. That gives x = 2340 - 270 = 2070, where the centred mapping would give 1860.
    ExpectRect(shown, {2340 - 180 * 1.5f, 45}, glm::vec2(150 * 1.5f));
    EXPECT_EQ(EventSystem::WidgetAt(shown.Center()), button);
    // Placing has to use the inherited anchor as well: the centred inverse would turn 2070 into
    // 1240 instead of 1100.
    button->GetComponent<RectTransform>()->SetScreenRectangle(shown);
    ExpectRect(button->GetComponent<RectTransform>()->LayoutRectangle(), {1100, 30}, {150, 150});
}

TEST_F(LayoutOnScreen, HierarchyOrderPutsChildrenWithTheirParentWhateverTheCreationOrder) {
    StartEngine({[](Scene& s) {
        GameObject* back = s.CreateObject("Back");
        back->AddComponent<RectTransform>()->size = {400, 400};
        back->AddComponent<Image>();
        GameObject* front = s.CreateObject("Front");
        front->AddComponent<RectTransform>()->size = {400, 400};
        front->AddComponent<Image>();
        // Made last, but a child of the first root: drawn under "Front", so "Front" is on top.
        GameObject* late = s.CreateObject("LateChild", back);
        late->AddComponent<RectTransform>()->size = {100, 100};
        late->AddComponent<Image>();
    }});
    std::vector<std::string> names;
    for (GameObject* o : HierarchyOrder(*Active()))
        names.push_back(o->Name());
    // A parent comes first, then its children, then the next root. Creation order would put
    // LateChild last, on top of Front, and the hit below would then name the wrong widget.
    EXPECT_EQ(names, (std::vector<std::string>{"Back", "LateChild", "Front"}));
    EXPECT_EQ(EventSystem::WidgetAt({50, 50})->Name(), "Front");
}
