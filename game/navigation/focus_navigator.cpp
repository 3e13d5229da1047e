/*
 * Lets keys, a gamepad or the stick drive the UI by keeping one widget focused. Each frame Update
 * first drops the focus if a pointer pressed, then handles back, then press, and only then
 * movement, so at most one of these actions runs per frame. Movement rebuilds the list of
 * reachable widgets, settles the focus with EnsureFocus and shifts it through SetFocus. The shown
 * panel limits that list and supplies the default and back buttons. mUsingKeys remembers that keys
 * were used last, which lets the focus follow a panel change.
 */
#include "game/navigation/focus_navigator.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/input/key_code.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace game {

namespace {

namespace Key = engine::KeyCode;

// A widget without a RectTransform yields the origin, so Reachable drops such widgets before it
// asks for their centre.
glm::vec2 Center(const engine::Selectable& widget) {
    auto* rect = widget.GetGameObject()->GetComponent<engine::RectTransform>();
    return rect ? rect->ScreenRectangle().Center() : glm::vec2(0.0f);
}

bool Under(const engine::GameObject& object, const engine::GameObject& ancestor) {
    return object.GetTransform()->IsChildOf(ancestor.GetTransform());
}

bool AnyKeyDown(std::initializer_list<int> keys) {
    return std::any_of(keys.begin(), keys.end(), [](int k) { return engine::Input::GetKeyDown(k); });
}

}  // namespace

// The first active entry wins, so the order of the list is a priority: a panel that can be up
// together with another must stand before it to take the input.
const FocusPanel* FocusNavigator::ShownPanel() const {
    for (const FocusPanel& p : panels) {
        if (engine::GameObject* panel = p.panel.Get(); panel && panel->ActiveInHierarchy())
            return &p;
    }
    // With no panel shown, Reachable searches the whole scene, while the default and back buttons
    // are absent.
    return nullptr;
}

std::vector<engine::Selectable*> FocusNavigator::Reachable() const {
    std::vector<engine::Selectable*> out;
    const FocusPanel* shown = ShownPanel();
    engine::GameObject* panel = shown ? shown->panel.Get() : nullptr;
    // A panel marked not focusable gives an empty list, which makes EnsureFocus clear the focus.
    // Press and Back still work there, because they take their buttons from the panel itself.
    if (shown && !shown->focusable)
        return out;
    engine::Scene* scene = GetGameObject()->GetScene();
    for (engine::Selectable* widget : scene->FindComponents<engine::Selectable>()) {
        if (!dynamic_cast<engine::Button*>(widget) && !dynamic_cast<engine::Toggle*>(widget) &&
            !dynamic_cast<engine::Slider*>(widget))
            continue;
        if (!widget->IsInteractable() || !widget->GetGameObject()->GetComponent<engine::RectTransform>())
            continue;
        if (panel && !Under(*widget->GetGameObject(), *panel))
            continue;
        // What a pointer at its centre would press: nothing in front of it.
        if (engine::EventSystem::SelectableAt(Center(*widget)) != widget)
            continue;
        out.push_back(widget);
    }
    std::stable_sort(out.begin(), out.end(), [](engine::Selectable* a, engine::Selectable* b) {
        const glm::vec2 ca = Center(*a), cb = Center(*b);
        // Rows within a few pixels of each other read as one row.
        if (std::abs(ca.y - cb.y) > 8.0f)
            return ca.y > cb.y;
        return ca.x < cb.x;
    });
    return out;
}

// Repeats Reachable's tests for the focused widget alone, so Update can ask every frame without
// scanning the scene. A rule added to one has to be added to the other, or the focus would be
// judged differently by each.
bool FocusNavigator::StillReachable() const {
    engine::Selectable* focus = mFocus.Get();
    if (!focus || !focus->IsInteractable() || engine::EventSystem::SelectableAt(Center(*focus)) != focus)
        return false;
    const FocusPanel* shown = ShownPanel();
    engine::GameObject* panel = shown ? shown->panel.Get() : nullptr;
    return !panel || (shown->focusable && Under(*focus->GetGameObject(), *panel));
}

// The old widget is unmarked before the new one is marked, so two never show the focus together.
// Null just clears it.
void FocusNavigator::SetFocus(engine::Selectable* widget) {
    if (engine::Selectable* old = mFocus.Get(); old && old != widget)
        old->SetFocused(false);
    mFocus = widget;
    if (widget)
        widget->SetFocused(true);
}

// Keeps a focus that is still in the list; otherwise takes the shown panel's default button if
// listed, then the first widget in reading order. An empty list clears the focus and returns null.
engine::Selectable* FocusNavigator::EnsureFocus(const std::vector<engine::Selectable*>& reachable) {
    engine::Selectable* focus = mFocus.Get();
    if (focus && std::find(reachable.begin(), reachable.end(), focus) != reachable.end())
        return focus;
    engine::Selectable* pick = nullptr;
    if (const FocusPanel* shown = ShownPanel()) {
        engine::Selectable* preferred = shown->defaultButton.Get();
        if (preferred && std::find(reachable.begin(), reachable.end(), preferred) != reachable.end())
            pick = preferred;
    }
    if (!pick && !reachable.empty())
        pick = reachable.front();
    SetFocus(pick);
    return pick;
}

void FocusNavigator::Step(int step) {
    mUsingKeys = true;
    const std::vector<engine::Selectable*> reachable = Reachable();
    engine::Selectable* had = mFocus.Get();
    engine::Selectable* focus = EnsureFocus(reachable);
    if (!focus || focus != had)
        return;  // the first key press only shows where the focus is
    const auto at = std::find(reachable.begin(), reachable.end(), focus) - reachable.begin();
    const auto count = static_cast<std::ptrdiff_t>(reachable.size());
    // The remainder keeps the sign of its left side, so the count is added and the remainder taken
    // again. With 4 widgets, stepping back from 0 gives -1, then 3; stepping on from 3 gives 0.
    // The count can't be zero here, since the focus was found in the list.
    SetFocus(reachable[static_cast<size_t>(((at + step) % count + count) % count)]);
}

// The direction must not be zero, as it is normalized. Like Step, it only shows the focus when
// EnsureFocus had to change it.
void FocusNavigator::Move(glm::vec2 direction) {
    mUsingKeys = true;
    const std::vector<engine::Selectable*> reachable = Reachable();
    engine::Selectable* had = mFocus.Get();
    engine::Selectable* focus = EnsureFocus(reachable);
    if (!focus || focus != had)
        return;
    const glm::vec2 from = Center(*focus);
    const glm::vec2 d = glm::normalize(direction);
    engine::Selectable* best = nullptr;
    float bestScore = 0.0f;
    for (engine::Selectable* widget : reachable) {
        const glm::vec2 v = Center(*widget) - from;
        const float along = glm::dot(v, d);
        if (widget == focus || along <= 1.0f)
            continue;
        // Straight ahead beats off to the side.
        const float score = along + 2.0f * std::abs(d.x * v.y - d.y * v.x);
        // The lowest score wins, and sideways distance counts double. Going right, a widget 100
        // ahead scores 100, while one 60 ahead and 30 aside scores 60 + 2 * 30 = 120 and loses. On
        // a tie the earlier in reading order stays.
        if (!best || score < bestScore) {
            best = widget;
            bestScore = score;
        }
    }
    if (best) {
        SetFocus(best);
        return;
    }
    // Nothing lies that way, so the focus moves in reading order and wraps at the ends. Step finds
    // the focus already settled and therefore moves at once.
    Step(d.x - d.y > 0.0f ? 1 : -1);  // right and down read on, left and up read back
}

// A focused widget that has since been covered or disabled is not clicked; the panel's default
// button is used instead. That also makes the confirm key work before any focus is shown.
bool FocusNavigator::Press() {
    engine::Selectable* target = mFocus.Get();
    if (target) {
        const std::vector<engine::Selectable*> reachable = Reachable();
        if (std::find(reachable.begin(), reachable.end(), target) == reachable.end())
            target = nullptr;
    }
    if (!target) {
        const FocusPanel* shown = ShownPanel();
        target = shown ? shown->defaultButton.Get() : nullptr;
    }
    return target && target->Click();
}

bool FocusNavigator::Back() {
    const FocusPanel* shown = ShownPanel();
    engine::Selectable* back = shown ? shown->back.Get() : nullptr;
    return back && back->Click();
}

glm::vec2 FocusNavigator::StickDirection() {
    const glm::vec2 stick = engine::Input::Gamepad().leftStick;
    glm::vec2 push{0.0f};
    // The stick is reduced to one axis, the stronger, with a tie going to vertical. A push of
    // (0.9, 0.4) past the threshold becomes (1, 0).
    if (std::abs(stick.x) >= settings.stickThreshold || std::abs(stick.y) >= settings.stickThreshold) {
        push = std::abs(stick.x) > std::abs(stick.y) ? glm::vec2(std::copysign(1.0f, stick.x), 0.0f)
                                                     : glm::vec2(0.0f, std::copysign(1.0f, stick.y));
    }
    const double now = engine::Time::UnscaledNow();
    // Forgetting the held direction on release lets the next push act at once, even in the same
    // direction.
    if (push == glm::vec2(0.0f)) {
        mHeldStick = push;
        return push;
    }
    if (push != mHeldStick) {
        mHeldStick = push;
        // A new direction acts immediately, then waits repeatDelay before its first repeat; later
        // repeats come every repeatInterval. Unscaled time keeps this running when the game's time
        // scale is zero.
        mNextRepeat = now + settings.repeatDelay;
        return push;
    }
    if (now >= mNextRepeat) {
        mNextRepeat = now + settings.repeatInterval;
        return push;
    }
    return glm::vec2(0.0f);
}

void FocusNavigator::Update() {
    // A pointer user sees no focus.
    bool pointer = engine::Input::GetMouseButtonDown(0);
    for (const engine::Touch& t : engine::Input::Touches())
        pointer = pointer || t.phase == engine::TouchPhase::Began;
    if (pointer) {
        mUsingKeys = false;
        SetFocus(nullptr);
    }

    if (AnyKeyDown({Key::Escape, Key::PadEast, Key::PadStart})) {
        Back();
        return;
    }
    if (AnyKeyDown({Key::Return, Key::PadSouth})) {
        Press();
        return;
    }

    // The stick is read even when a key overrides it below, so its held direction and repeat timer
    // stay current.
    glm::vec2 direction = StickDirection();
    if (AnyKeyDown({Key::UpArrow, Key::PadUp}))
        direction = {0, 1};
    else if (AnyKeyDown({Key::DownArrow, Key::PadDown}))
        direction = {0, -1};
    else if (AnyKeyDown({Key::LeftArrow, Key::PadLeft}))
        direction = {-1, 0};
    else if (AnyKeyDown({Key::RightArrow, Key::PadRight}))
        direction = {1, 0};
    auto* slider = dynamic_cast<engine::Slider*>(mFocus.Get());
    // Up and down still leave the slider through Move. A slider that is covered or outside the
    // shown panel is not changed.
    if (slider && direction.x != 0.0f && direction.y == 0.0f && StillReachable()) {
        // Sideways on a focused slider moves its value, not the focus.
        const float step =
            (slider->MaxValue() - slider->MinValue()) / static_cast<float>(settings.sliderSteps);
        slider->SetValue(slider->Value() + direction.x * step);
        mUsingKeys = true;
    } else if (engine::Input::GetKeyDown(Key::Tab)) {
        const bool shift = engine::Input::GetKeyDownWith(Key::Tab, Key::LeftShift) ||
                           engine::Input::GetKeyDownWith(Key::Tab, Key::RightShift);
        Step(shift ? -1 : 1);
    } else if (direction != glm::vec2(0.0f)) {
        Move(direction);
    } else if (mUsingKeys && !StillReachable()) {
        // The panel changed under a keyboard user: the focus follows to the new panel.
        EnsureFocus(Reachable());
    } else if (engine::Selectable* focus = mFocus.Get(); focus && !focus->IsInteractable()) {
        SetFocus(nullptr);
    }
}

// Leaves no widget marked while the navigator is off. mUsingKeys is kept, so a keyboard user gets
// a focus again once updates resume.
void FocusNavigator::OnDisable() {
    SetFocus(nullptr);
}

}  // namespace game
