#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/draw_order.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

namespace {

bool CatchesPointer(const GameObject& object, const glm::vec2& point) {
    auto* rect = object.GetComponent<RectTransform>();
    if (!rect || !rect->ScreenRectangle().Contains(point))
        return false;
    for (Graphic* g : object.GetComponents<Graphic>()) {
        if (g->raycastTarget && g->IsActiveAndEnabled())
            return true;
    }
    return false;
}

}  // namespace

GameObject* EventSystem::WidgetAt(const glm::vec2& screenPoint) {
    SceneManager* scenes = SceneManager::Current();
    Scene* scene = scenes ? scenes->ActiveScene() : nullptr;
    if (!scene)
        return nullptr;
    const std::vector<GameObject*> objects = HierarchyOrder(*scene);
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        GameObject* o = *it;
        if (o->ActiveInHierarchy() && CatchesPointer(*o, screenPoint))
            return o;
    }
    return nullptr;
}

Selectable* EventSystem::SelectableAt(const glm::vec2& screenPoint) {
    GameObject* hit = WidgetAt(screenPoint);
    return hit ? hit->GetComponentInParent<Selectable>() : nullptr;
}

bool EventSystem::IsPointerOverWidget(int pointerId) {
    if (pointerId < 0)
        return WidgetAt(Input::MousePosition()) != nullptr;
    for (const Touch& t : Input::Touches()) {
        if (t.fingerId == pointerId)
            return WidgetAt(t.position) != nullptr;
    }
    return false;
}

void EventSystem::Update() {
    Track(-1, Input::MousePosition(), Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), false);
    for (const Touch& t : Input::Touches()) {
        if (t.fromMouse)
            continue;
        Track(t.fingerId, t.position, t.phase == TouchPhase::Began, t.phase == TouchPhase::Ended,
              t.phase == TouchPhase::Canceled);
    }
}

void EventSystem::Track(int pointerId, const glm::vec2& position, bool down, bool up, bool cancelled) {
    auto it = std::find_if(mTracks.begin(), mTracks.end(),
                           [pointerId](const PointerTrack& t) { return t.pointerId == pointerId; });
    if (it == mTracks.end()) {
        mTracks.push_back({pointerId, {}, {}});
        it = mTracks.end() - 1;
    }
    PointerTrack& track = *it;
    Selectable* target = SelectableAt(position);
    if (track.hovered.Get() != target) {
        if (Selectable* old = track.hovered.Get())
            old->PointerExit();
        if (target)
            target->PointerEnter();
        track.hovered = target;
    }
    if (down && target) {
        track.pressed = target;
        target->PointerDown();
    }
    if (up || cancelled) {
        Selectable* pressed = track.pressed.Get();
        track.pressed = nullptr;
        if (pressed) {
            pressed->PointerUp();
            // A click needs the release over the widget that was pressed.
            if (up && pressed == target)
                pressed->Click();
        }
    }
    // A finger that left the screen no longer hovers anything; the mouse pointer stays. The click
    // above ran game code that may have changed the tracks, so look the track up again.
    if (pointerId >= 0 && (up || cancelled)) {
        auto again = std::find_if(mTracks.begin(), mTracks.end(),
                                  [pointerId](const PointerTrack& t) { return t.pointerId == pointerId; });
        if (again != mTracks.end()) {
            if (Selectable* hovered = again->hovered.Get())
                hovered->PointerExit();
            mTracks.erase(again);
        }
    }
}

void EventSystem::OnDisable() {
    for (PointerTrack& track : mTracks) {
        if (Selectable* s = track.pressed.Get())
            s->PointerUp();
        if (Selectable* s = track.hovered.Get())
            s->PointerExit();
    }
    mTracks.clear();
}

}  // namespace engine
