/*
 * Drives buttons, toggles, sliders and layout groups, and checks their states, their geometry and
 * the order in which listeners hear of changes. Pointer tests queue input on a scripted source and
 * advance whole frames, so that the event system can turn pointer changes into widget calls.
 * Scenes are built in the callbacks given to StartEngine, and widgets are then looked up by name
 * in the active scene. Other tests skip the pointer and call a widget or an event object directly.
 */
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

// The image makes the widget catch the pointer, as long as its raycastTarget stays on. With no
// parent given the widget becomes a root, and later roots lie in front of earlier ones.
GameObject* MakeWidget(Scene& s, const std::string& name, glm::vec2 pos, glm::vec2 size,
                       GameObject* parent = nullptr) {
    GameObject* o = s.CreateObject(name, parent);
    auto* rect = o->AddComponent<RectTransform>();
    rect->anchoredPosition = pos;
    rect->size = size;
    o->AddComponent<Image>();
    return o;
}

// Puts a scripted source behind the global Input for the length of one test. It is installed
// before the test starts the engine, so the first frame already reads from it.
class Widgets : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        mInput = std::make_shared<ScriptedInput>();
        Input::SetSource(mInput);
    }
    void TearDown() override {
        // The engine goes down first, so the source stays in place until nothing runs that could
        // read it.
        EngineFixture::TearDown();
        Input::SetSource(nullptr);
    }
    // A mouse click: press at one point, release at another, one frame each.
    void MouseClick(glm::vec2 down, glm::vec2 up) {
        mInput->SetPointer(down);
        mInput->PressKey(KeyCode::Mouse0);
        // The frame after the press lets the event system note which widget was pressed, before
        // the release is matched against it.
        Frames(1);
        mInput->SetPointer(up);
        mInput->ReleaseKey(KeyCode::Mouse0);
        Frames(1);
    }
    void Tap(glm::vec2 at) {
        // Press and release must name the same finger, here id 0.
        mInput->TouchBegin(0, at);
        Frames(1);
        mInput->TouchEnd(0);
        Frames(1);
    }
    std::shared_ptr<ScriptedInput> mInput;
};

// A button at (100,100)-(300,150) with a label on it, and an event system.
void ButtonScene(Scene& s) {
    s.CreateObject("EventSystem")->AddComponent<EventSystem>();
    GameObject* b = MakeWidget(s, "Start", {100, 100}, {200, 50});
    b->AddComponent<Button>();
    GameObject* label = s.CreateObject("Label", b);
    // The label covers the whole button, so a click on the button also lands on the text and shows
    // that it lets the pointer through.
    label->AddComponent<RectTransform>()->size = {200, 50};
    label->AddComponent<Text>()->SetText("START");
}

}  // namespace

TEST_F(Widgets, MouseAndTouchClicksReachTheButtonUnderThePointer) {
    StartEngine({ButtonScene});
    int clicks = 0;
    auto* button = Active()->FindObject("Start")->GetComponent<Button>();
    button->onClick.AddListener([&] { ++clicks; });

    MouseClick({150, 120}, {160, 125});  // over the label: texts do not catch the pointer
    EXPECT_EQ(clicks, 1);
    MouseClick({150, 120}, {500, 500});  // released elsewhere: no click
    EXPECT_EQ(clicks, 1);
    MouseClick({50, 50}, {150, 120});  // pressed elsewhere: no click
    EXPECT_EQ(clicks, 1);
    // The last whole point inside: the button spans 100 to 300 and 100 to 150, low edges included
    // and high edges not.
    Tap({299, 149});
    EXPECT_EQ(clicks, 2);
    Tap({300, 150});  // the high edges are outside
    EXPECT_EQ(clicks, 2);

    button->SetInteractable(false);
    MouseClick({150, 120}, {150, 120});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(button->State(), SelectionState::Disabled);
    button->SetInteractable(true);
    Active()->FindObject("Start")->SetActive(false);
    // Click reports by its result whether it did anything; on an inactive object it returns false
    // and calls no listener.
    EXPECT_FALSE(button->Click());
    EXPECT_EQ(clicks, 2);
}

TEST_F(Widgets, AnImageInFrontHidesTheButtonAndCountsAsWidget) {
    StartEngine({[](Scene& s) {
        ButtonScene(s);
        // Made after the button as another root, so it lies in front. It overlaps the button from
        // x 100 to 200 and leaves 200 to 300 free.
        MakeWidget(s, "Cover", {0, 0}, {200, 200});
    }});
    int clicks = 0;
    Active()->FindObject("Start")->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    MouseClick({150, 120}, {150, 120});
    EXPECT_EQ(clicks, 0);
    MouseClick({250, 120}, {250, 120});  // the part of the button the cover leaves free
    EXPECT_EQ(clicks, 1);

    mInput->SetPointer({150, 120});
    Frames(1);
    EXPECT_TRUE(EventSystem::IsPointerOverWidget());
    mInput->SetPointer({900, 600});
    Frames(1);
    EXPECT_FALSE(EventSystem::IsPointerOverWidget());
    // A finger is asked for by its id: 3 is down over the button, while 4 never touched the screen
    // and so is over nothing.
    mInput->TouchBegin(3, {250, 120});
    Frames(1);
    EXPECT_TRUE(EventSystem::IsPointerOverWidget(3));
    EXPECT_FALSE(EventSystem::IsPointerOverWidget(4));
    // Without raycastTarget the cover still exists but the search passes through it, and through
    // the label, down to the button. WidgetAt searches when called, so no frame is needed in
    // between.
    Active()->FindObject("Cover")->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(EventSystem::WidgetAt({150, 120})->Name(), "Start");
}

TEST_F(Widgets, PointerStatesPickTheColourBlockTint) {
    StartEngine({ButtonScene});
    auto* button = Active()->FindObject("Start")->GetComponent<Button>();
    button->colors.highlightedColor = {0, 1, 0, 1};
    button->colors.pressedColor = {1, 0, 0, 1};
    // No frame has run yet, so the button is in its normal state, whose default tint is white.
    EXPECT_EQ(button->Tint(), glm::vec4(1.0f));
    mInput->SetPointer({150, 120});
    Frames(1);
    EXPECT_EQ(button->State(), SelectionState::Highlighted);
    EXPECT_EQ(button->Tint(), glm::vec4(0, 1, 0, 1));
    mInput->PressKey(KeyCode::Mouse0);
    Frames(1);
    EXPECT_EQ(button->Tint(), glm::vec4(1, 0, 0, 1));
    mInput->ReleaseKey(KeyCode::Mouse0);
    mInput->SetPointer({900, 600});
    // Release and move fall into the same frame; the state goes straight from pressed to normal,
    // with no highlighted frame between.
    Frames(1);
    EXPECT_EQ(button->State(), SelectionState::Normal);
}

// Invoke works on the listeners present when it began. In the first round "second" is removed but
// still runs, and "late" is added but has to wait. In the second round "second" is gone and one
// "late" runs; the further "late" added in that round waits again.
TEST_F(Widgets, ListenersMayChangeTheEventWhileItRuns) {
    Event<int> event;
    std::vector<std::string> calls;
    int second = 0;
    event.AddListener([&](int v) {
        calls.push_back("first " + std::to_string(v));
        event.RemoveListener(second);
        event.AddListener([&](int w) { calls.push_back("late " + std::to_string(w)); });
    });
    second = event.AddListener([&](int v) { calls.push_back("second " + std::to_string(v)); });
    // A null listener is refused with id 0.
    EXPECT_EQ(event.AddListener(nullptr), 0);
    event.Invoke(1);
    event.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1", "first 2", "late 2"}));
}

TEST_F(Widgets, ToggleGroupTurnsTheOldChoiceOffBeforeTheNewOneReports) {
    StartEngine({[](Scene& s) {
        s.CreateObject("EventSystem")->AddComponent<EventSystem>();
        auto* group = s.CreateObject("Group")->AddComponent<ToggleGroup>();
        for (int i = 0; i < 3; ++i) {
            // The toggles lie at y 0, 100 and 200 and are 50 high, so a tap at y 120 hits T1.
            GameObject* o = MakeWidget(s, "T" + std::to_string(i), {0.0f, 100.0f * i}, {100, 50});
            auto* t = o->AddComponent<Toggle>();
            t->group = group;
        }
    }});
    std::vector<std::string> calls;
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        auto* t = Active()->FindObject("T" + std::to_string(i))->GetComponent<Toggle>();
        t->onValueChanged.AddListener(
            [&calls, i](bool on) { calls.push_back("T" + std::to_string(i) + (on ? " on" : " off")); });
        toggles.push_back(t);
    }
    // Sets the starting choice silently, so the calls recorded below come from the taps alone.
    toggles[0]->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(calls.empty());

    Tap({50, 120});  // T1
    EXPECT_EQ(calls, (std::vector<std::string>{"T0 off", "T1 on"}));
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_TRUE(toggles[1]->IsOn());

    calls.clear();
    // While the group forbids switching off, a click on the chosen toggle changes nothing, yet its
    // listeners are told "on" again.
    Tap({50, 120});  // clicking the one that is on keeps it on
    EXPECT_TRUE(toggles[1]->IsOn());
    EXPECT_EQ(calls, (std::vector<std::string>{"T1 on"}));

    calls.clear();
    // With this set the group accepts having no toggle on, and it does not pick another in place
    // of the one switched off.
    Active()->FindObject("Group")->GetComponent<ToggleGroup>()->allowSwitchOff = true;
    toggles[1]->SetIsOn(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"T1 off"}));
    EXPECT_FALSE(toggles[0]->IsOn() || toggles[1]->IsOn() || toggles[2]->IsOn());
}

TEST_F(Widgets, SliderKeepsItsValueInRange) {
    StartEngine({[](Scene& s) { MakeWidget(s, "S", {100, 0}, {200, 20})->AddComponent<Slider>(); }});
    auto* slider = Active()->FindObject("S")->GetComponent<Slider>();
    std::vector<float> reported;
    slider->onValueChanged.AddListener([&](float v) { reported.push_back(v); });
    struct Case {
        float min, max;
        bool whole;
        float set, expect;
    };
    // Odd rows: NAN falls to the minimum, a range given as 5 to 2 still yields a value within its
    // limits, and 0.6 rounds to 1. No whole number lies between 0.2 and 0.4, so there the range
    // wins over rounding and the result is 0.2.
    const Case cases[] = {
        {0, 1, false, 0.8f, 0.8f}, {0, 1, false, 10.0f, 1.0f},     {0, 1, false, -3.0f, 0.0f},
        {0, 1, false, NAN, 0.0f},  {2, 5, true, 3.4f, 3.0f},       {2, 5, true, 4.6f, 5.0f},
        {5, 2, false, 9, 5},       {0.5f, 1.5f, true, 0.6f, 1.0f}, {0.2f, 0.4f, true, 0.3f, 0.2f},
    };
    // One slider goes through all rows, so each row starts from the value and settings the row
    // before left.
    for (const Case& c : cases) {
        slider->SetRange(c.min, c.max);
        slider->SetWholeNumbers(c.whole);
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->Value(), c.expect) << c.min << ".." << c.max << " set " << c.set;
        EXPECT_GE(slider->Value(), slider->MinValue());
        EXPECT_LE(slider->Value(), slider->MaxValue());
    }
    // Narrowing the range pulls the value in and reports it.
    slider->SetWholeNumbers(false);
    slider->SetRange(0, 10);
    slider->SetValue(8);
    // The earlier calls have reported changes as well; dropping them leaves just the one that
    // SetRange makes.
    reported.clear();
    slider->SetRange(0, 4);
    EXPECT_EQ(reported, std::vector<float>{4.0f});
    // The handle position follows x: (150 - 100) / 200 = 0.25 of the width, which is 1 in the
    // range 0 to 4.
    slider->DragTo({150, 10});
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
    EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.25f);
}

TEST_F(Widgets, LayoutGroupsPlaceTheirActiveChildren) {
    StartEngine({[](Scene& s) {
        GameObject* grid = s.CreateObject("Grid");
        auto* rect = grid->AddComponent<RectTransform>();
        rect->anchoredPosition = {10, 20};
        rect->size = {340, 300};
        auto* layout = grid->AddComponent<LayoutGroup>();
        layout->arrangement = LayoutGroup::Arrangement::Grid;
        layout->cellSize = {100, 50};
        layout->spacing = {10, 5};
        layout->padding = {5, 5, 10, 0};
        for (int i = 0; i < 5; ++i)
            MakeWidget(s, "C" + std::to_string(i), {0, 0}, {1, 1}, grid);
        s.FindObject("C1")->SetActive(false);
    }});
    Frames(1);
    auto at = [&](const char* name) {
        return Active()->FindObject(name)->GetComponent<RectTransform>()->ScreenRectangle();
    };
    // Three columns fit (5 + 3 * 100 + 2 * 10 <= 340 - 5); C1 is inactive and skipped.
    EXPECT_EQ(at("C0").position, glm::vec2(15, 260));
    // A column step is 100 + 10 = 110, so x runs 15, 125, 235. Rows fill from the top edge: 20 +
    // 300 - 10 - 50 = 260, then 55 lower, 205.
    EXPECT_EQ(at("C2").position, glm::vec2(125, 260));
    EXPECT_EQ(at("C3").position, glm::vec2(235, 260));
    EXPECT_EQ(at("C4").position, glm::vec2(15, 205));
    EXPECT_EQ(at("C4").size, glm::vec2(100, 50));

    auto* layout = Active()->FindObject("Grid")->GetComponent<LayoutGroup>();
    layout->arrangement = LayoutGroup::Arrangement::Vertical;
    // Places the children at once, so the positions can be read without running a frame.
    layout->Rebuild();
    EXPECT_EQ(at("C0").position, glm::vec2(15, 260));
    EXPECT_EQ(at("C2").position, glm::vec2(15, 205));
    layout->arrangement = LayoutGroup::Arrangement::Horizontal;
    layout->Rebuild();
    EXPECT_EQ(at("C2").position, glm::vec2(125, 260));
}
