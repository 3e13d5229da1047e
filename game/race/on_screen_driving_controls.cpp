/*
 * Turns fingers, mouse, keyboard and pad into one set of driving commands each frame. Update first
 * settles which widgets are visible, then gathers the pointers, tests the current mode's buttons
 * against them, reads the wheel or joystick drag, and calls Feed, which merges the result with the
 * keys and pad. The order matters: Feed reads mOnScreen and mDrag, and the handbrake tint after it
 * reads mPlayerHandbrake, which Feed sets. The mWritten fields remember the last values sent, so
 * an unchanged frame sends nothing.
 */
#include "game/race/on_screen_driving_controls.h"

#include <algorithm>

#include "engine/input/input.h"
#include "game/flow/fade_load_sequence.h"
#include "game/race/player_driving_input.h"
#include "platform/vehicle/driving_controls.h"

namespace game {

namespace {

bool Shown(const engine::Ref<engine::GameObject>& object) {
    engine::GameObject* o = object.Get();
    return o && o->ActiveInHierarchy();
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.Get(); o && o->ActiveSelf() != active)
        o->SetActive(active);
}

bool SameInput(const platform::DrivingInput& a, const platform::DrivingInput& b) {
    return a.throttle == b.throttle && a.steer == b.steer && a.brake == b.brake && a.handbrake == b.handbrake;
}

}  // namespace

std::vector<OnScreenDrivingControls::Pointer> OnScreenDrivingControls::Pointers() const {
    std::vector<Pointer> out;
    bool mouseTouch = false;
    for (const engine::Touch& t : engine::Input::Touches()) {
        const bool down = t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled;
        out.push_back({t.fingerId, t.position, t.phase == engine::TouchPhase::Began, down});
        mouseTouch = mouseTouch || t.fromMouse;
    }
    // A source whose mouse makes no touch of its own still presses with its primary button.
    if (!mouseTouch && engine::Input::GetMouseButton(0))
        out.push_back({-1, engine::Input::MousePosition(), engine::Input::GetMouseButtonDown(0), true});
    return out;
}

// Both a test and a repaint: a visible widget gets its held or rest colour here, so it has to be
// called every frame, even with no pointers, for the tint to go back.
bool OnScreenDrivingControls::Held(const engine::Ref<engine::RectTransform>& control,
                                   const std::vector<Pointer>& pointers) {
    engine::RectTransform* rect = control.Get();
    if (!rect || !rect->GetGameObject()->ActiveInHierarchy())
        return false;
    const engine::ScreenRect area = rect->ScreenRectangle();
    const bool held = std::any_of(pointers.begin(), pointers.end(),
                                  [&area](const Pointer& p) { return p.down && area.Contains(p.position); });
    if (auto* image = rect->GetGameObject()->GetComponent<engine::Image>())
        image->SetColor(held ? settings.heldColor : settings.restColor);
    return held;
}

void OnScreenDrivingControls::ReadDrag(const DrivingControlSet& set, const std::vector<Pointer>& pointers) {
    engine::RectTransform* area = set.dragArea.Get();
    if (!area || !area->GetGameObject()->ActiveInHierarchy()) {
        mDragPointer = kNoPointer;
        mDrag = glm::vec2(0.0f);
        return;
    }
    const engine::ScreenRect rect = area->ScreenRectangle();
    // Only a press that begins inside the area captures the drag; a finger sliding in from outside
    // does not. Once captured, the pointer keeps the drag by its id even outside the area, until
    // it is lifted.
    if (mDragPointer == kNoPointer) {
        for (const Pointer& p : pointers) {
            if (p.began && p.down && rect.Contains(p.position)) {
                mDragPointer = p.id;
                break;
            }
        }
    }
    const auto dragging = std::find_if(pointers.begin(), pointers.end(),
                                       [this](const Pointer& p) { return p.id == mDragPointer && p.down; });
    if (dragging == pointers.end()) {
        mDragPointer = kNoPointer;
        mDrag = glm::vec2(0.0f);
    } else {
        // Half the size maps the edge to 1, and the floor of 1 avoids a division by zero for a
        // collapsed area. With a 200 by 200 area centred at (100, 100), a pointer at (150, 100)
        // gives (0.5, 0); one at (300, 100) gives (2, 0), shortened to (1, 0).
        const glm::vec2 half = glm::max(rect.size * 0.5f, glm::vec2(1.0f));
        mDrag = (dragging->position - rect.Center()) / half;
        if (glm::length(mDrag) > 1.0f)
            mDrag = glm::normalize(mDrag);
    }
    if (engine::RectTransform* knob = set.knob.Get())
        knob->anchoredPosition = (area->size - knob->size) * 0.5f + mDrag * area->size * 0.5f;
}

void OnScreenDrivingControls::Update() {
    const int mode = std::clamp(platform::DrivingControls::ControllerMode(), 0, 3);
    const bool hidden = std::any_of(hideWhile.begin(), hideWhile.end(), Shown);
    SetActive(controlsRoot, !hidden);
    if (mode != mShownMode) {
        for (size_t m = 0; m < modes.size(); ++m)
            SetActive(modes[m].root, static_cast<int>(m) == mode);
        mShownMode = mode;
    }

    mOnScreen = platform::DrivingInput{};
    const DrivingControlSet& set = modes[static_cast<size_t>(mode)];
    const engine::Animator* overlay = fade.Get();
    const bool fading = overlay && overlay->GetBool(kFadeOutParameter);
    // During a fade the list is empty but the calls below still run, so visible buttons return to
    // the rest colour and the drag is dropped. A finger held throughout presses buttons again
    // afterwards, but must be lifted and pressed anew to drag.
    const std::vector<Pointer> pointers = Shown(set.root) && !fading ? Pointers() : std::vector<Pointer>{};
    mOnScreen.steer = (Held(set.right, pointers) ? 1.0f : 0.0f) - (Held(set.left, pointers) ? 1.0f : 0.0f);
    // The brake widget pulls throttle to -1 and leaves the brake field alone; gas and brake
    // together cancel to 0, as left and right do.
    mOnScreen.throttle = (Held(set.gas, pointers) ? 1.0f : 0.0f) - (Held(set.brake, pointers) ? 1.0f : 0.0f);
    mOnScreen.handbrake = Held(set.handbrake, pointers);
    ReadDrag(set, pointers);
    Feed(mode);
    // The handbrake key holds the same brake as the widget: the widget shows it held.
    if (mPlayerHandbrake && !mOnScreen.handbrake) {
        if (engine::RectTransform* rect = set.handbrake.Get();
            rect && rect->GetGameObject()->ActiveInHierarchy()) {
            if (auto* image = rect->GetGameObject()->GetComponent<engine::Image>())
                image->SetColor(settings.heldColor);
        }
    }
}

void OnScreenDrivingControls::Feed(int mode) {
    platform::DrivingControls* controls = platform::DrivingControls::Current();
    if (!controls)
        return;
    const platform::DrivingInput player = PlayerDrivingInput();
    mPlayerHandbrake = player.handbrake;
    const platform::DrivingInput buttons = platform::DrivingInput::Combine(player, mOnScreen);
    // Without an accelerometer the keys' and pad's steering is the tilt: a full press, a full tilt.
    float tilt = player.steer;
    if (engine::Input::HasAccelerometer())
        tilt += engine::Input::Acceleration().x;
    glm::vec2 drag = mDrag + glm::vec2(player.steer, mode == 3 ? player.throttle : 0.0f);
    drag = glm::clamp(drag, glm::vec2(-1.0f), glm::vec2(1.0f));
    // Letting go is itself a change, so the zeros are written once and later idle frames return
    // here. If one of the three values differs, all three are sent.
    if (SameInput(buttons, mWrittenButtons) && tilt == mWrittenTilt && drag == mWrittenDrag)
        return;
    controls->SetButtons(buttons);
    controls->SetTilt(tilt);
    if (drag == glm::vec2(0.0f))
        controls->ReleaseDrag();
    else
        controls->SetDrag(drag);
    mWrittenButtons = buttons;
    mWrittenTilt = tilt;
    mWrittenDrag = drag;
}

}  // namespace game
