/*
 * Builds small scenes, has WidgetPainter paint them into a UiBatcher and turns the batch's
 * vertices back into quads whose rectangle, colour and mode can be checked. The fixture keeps one
 * painter and one batcher for a whole test, so a button's fade carries on from one paint to the
 * next, and the order of the Paint calls matters. Time comes in two ways: Paint hands its own
 * seconds to the painter, while Frames steps the engine, which is what moves the animator's ramp.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/interface/ui_batcher.h"
#include "platform/interface/widget_painter.h"
#include "tests/platform/interface/shared_atlas.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using platform::interface::QuadMode;
using platform::interface::UiBatcher;
using platform::interface::UiVertex;
using platform::interface::WidgetPainter;

namespace {

struct Quad {
    ScreenRect rect;
    glm::vec4 color;
    QuadMode mode;
};

// Relies on four vertices per quad, with the first and the fourth at opposite corners. The bound i
// + 3 < size leaves an empty batch or an incomplete last group unread.
std::vector<Quad> Quads(const UiBatcher& batcher) {
    std::vector<Quad> out;
    const auto& v = batcher.Vertices();
    for (size_t i = 0; i + 3 < v.size(); i += 4) {
        const UiVertex& lo = v[i];
        const UiVertex& hi = v[i + 3];
        // Colour bytes go back to 0..1. The mode travels as a float in shape.w, so 0.5 is added
        // before the cast truncates: 1.9999 still reads as 2.
        out.push_back({{lo.position, hi.position - lo.position},
                       glm::vec4(lo.color[0], lo.color[1], lo.color[2], lo.color[3]) / 255.0f,
                       static_cast<QuadMode>(static_cast<int>(lo.shape.w + 0.5f))});
    }
    return out;
}

// Returns the image, not the object, so that a caller can chain one more setting onto it.
Image* Widget(Scene& s, const char* name, glm::vec2 position, glm::vec2 size, glm::vec4 color,
              GameObject* parent = nullptr) {
    GameObject* o = s.CreateObject(name, parent);
    auto* rect = o->AddComponent<RectTransform>();
    rect->anchoredPosition = position;
    rect->size = size;
    auto* image = o->AddComponent<Image>();
    image->SetColor(color);
    return image;
}

// Colours reach the shader as bytes.
void ExpectColor(const glm::vec4& actual, const glm::vec4& expected) {
    // Rounding to the nearest byte costs at most half a step: 0.5 is 127.5, stored as 127 or 128.
    // The extra 0.1 covers float error.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 0.6f / 255.0f) << "channel " << i;
}

class Painter : public testing_support::EngineFixture {
protected:
    std::vector<Quad> Paint(glm::vec2 screen = {1280, 720}, float seconds = 1.0f / 60.0f) {
        // Without the clear, the quads of the last paint would stay in front and quads[0] would be
        // a stale one.
        mBatcher.Clear();
        mPainter.Paint(*Active(), screen, seconds, mBatcher);
        return Quads(mBatcher);
    }
    WidgetPainter mPainter{testing_support::SharedAtlas()};
    UiBatcher mBatcher;
};

}  // namespace

TEST_F(Painter, ImagesFillTheirRectangleToTheFillAmountAndWidgetsWithoutOneAreNotDrawn) {
    StartEngine({[](Scene& s) {
        Widget(s, "Bar", {100, 100}, {400, 20}, {1, 0, 0, 1})->SetFillAmount(0.5f);
        Widget(s, "Empty", {100, 200}, {400, 20}, {0, 1, 0, 1})->SetFillAmount(0.0f);
        // An image without a rectangle has no place on the screen; the pointer cannot hit it either.
        s.CreateObject("Loose")->AddComponent<Image>();
        Widget(s, "Hidden", {0, 0}, {50, 50}, {0, 0, 1, 1})->GetGameObject()->SetActive(false);
    }});
    const std::vector<Quad> quads = Paint();
    // Only Bar leaves a quad: Empty has nothing filled, Loose has no rectangle and Hidden is
    // inactive. Half of Bar's 400 units gives the width of 200 below, with the left edge staying
    // at 100.
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].rect.position, glm::vec2(100, 100));
    EXPECT_EQ(quads[0].rect.size, glm::vec2(200, 20));
    ExpectColor(quads[0].color, {1, 0, 0, 1});

    // On a 4:3 screen the same bar is scaled and centred, as the pointer query places it.
    const std::vector<Quad> small = Paint({1024, 768});
    ASSERT_EQ(small.size(), 1u);
    const ScreenRect expected = LayoutScaler({1024, 768}).ToScreen({{100, 100}, {200, 20}});
    EXPECT_NEAR(small[0].rect.position.x, expected.position.x, 1e-3f);
    EXPECT_NEAR(small[0].rect.position.y, expected.position.y, 1e-3f);
    EXPECT_NEAR(small[0].rect.size.x, expected.size.x, 1e-3f);
}

TEST_F(Painter, AButtonsTintFollowsItsStateOverTheFadeTimeAndItsLabelIsDrawnOverIt) {
    StartEngine({[](Scene& s) {
        Image* image = Widget(s, "Start", {100, 100}, {200, 50}, {1, 0.5f, 0, 1});
        auto* button = image->GetGameObject()->AddComponent<Button>();
        button->targetGraphic = image;
        button->colors.fadeDuration = 0.1f;
        GameObject* label = s.CreateObject("Label", image->GetGameObject());
        label->AddComponent<RectTransform>()->size = {200, 50};
        auto* text = label->AddComponent<Text>();
        text->SetText("START");
        text->alignment = TextAnchor::MiddleCenter;
    }});
    auto* button = Active()->FindObject("Start")->GetComponent<Button>();
    std::vector<Quad> quads = Paint();
    ASSERT_GT(quads.size(), 1u);
    EXPECT_EQ(quads[0].mode, QuadMode::Solid);
    ExpectColor(quads[0].color, glm::vec4(1, 0.5f, 0, 1) * button->colors.normalColor);
    int glyphs = 0;
    // The button's own quad comes first, so the label starts at index 1. START has five letters,
    // hence at least five text quads, with their centres inside the button.
    for (size_t i = 1; i < quads.size(); ++i) {
        if (quads[i].mode != QuadMode::Text)
            continue;
        ++glyphs;
        EXPECT_TRUE(quads[0].rect.Contains(quads[i].rect.Center()));
    }
    EXPECT_GE(glyphs, 5);

    button->PointerDown();
    const glm::vec4 pressed = glm::vec4(1, 0.5f, 0, 1) * button->colors.pressedColor;
    // Half of the 0.1 s fade: red must have left 1 without having reached the pressed tint. The
    // second paint of 0.05 s completes the fade.
    const float halfway = Paint({1280, 720}, 0.05f)[0].color.x;
    EXPECT_LT(halfway, 1.0f);
    EXPECT_GT(halfway, pressed.x + 0.05f);
    EXPECT_NEAR(Paint({1280, 720}, 0.05f)[0].color.x, pressed.x, 1.0f / 255.0f);

    button->PointerUp();
    button->SetInteractable(false);
    // One second outlasts the 0.1 s fade, so the next paint reads the settled tint. The image's
    // own alpha is 1, so the drawn alpha equals the tint's.
    Paint({1280, 720}, 1.0f);
    EXPECT_NEAR(Paint()[0].color.w, button->colors.disabledColor.w, 1.0f / 255.0f);
    // A button whose component is switched off (the race's pause button after the finish) shows
    // disabled too.
    button->SetInteractable(true);
    // Alpha has to be back at 1 first; otherwise the last check could pass on the tint left over
    // from SetInteractable(false).
    Paint({1280, 720}, 1.0f);
    EXPECT_NEAR(Paint()[0].color.w, 1.0f, 1.0f / 255.0f);
    button->SetEnabled(false);
    Paint({1280, 720}, 1.0f);
    EXPECT_NEAR(Paint()[0].color.w, button->colors.disabledColor.w, 1.0f / 255.0f);
}

TEST_F(Painter, TheFadeOverlaysOpacityRampsWithTheAnimatorsFadeOut) {
    StartEngine({[](Scene& s) {
        Image* overlay = Widget(s, "FadeBackGround", {0, 0}, {1280, 720}, {0, 0, 0, 1});
        auto* animator = overlay->GetGameObject()->AddComponent<Animator>();
        animator->opacityParameter = "FadeOut";
        animator->blendSeconds = 1.0f;
    }});
    auto* animator = Active()->FindObject("FadeBackGround")->GetComponent<Animator>();
    EXPECT_TRUE(Paint().empty()) << "transparent until the fade plays";
    animator->SetBool("FadeOut", true);
    float last = 0.0f;
    // Four steps of 15 frames are 60 frames, the one-second blend at 60 frames a second. A step
    // then adds about 0.25, so a rise of more than 0.2 shows a gradual ramp and not a jump.
    for (int step = 0; step < 4; ++step) {
        Frames(15);
        const std::vector<Quad> quads = Paint();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_GT(quads[0].color.w, last + 0.2f) << "step " << step;
        last = quads[0].color.w;
    }
    EXPECT_NEAR(last, 1.0f, 1.0f / 255.0f);
}
