#include "engine/ui/event_system.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/ref.h"
#include "engine/input/input.h"
#include "engine/scene/component_cast.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/draw_order.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

namespace {

/// An object that can catch the pointer: its rectangle and its graphics.
struct Catcher {
    Ref<GameObject> object;
    Ref<RectTransform> rect;
    std::vector<Ref<Graphic>> graphics;
};

/// The active scene's catchers, topmost first. Asked every frame for every pointer, while which
/// objects have a rectangle and graphics, and their order, change only when an object holding a
/// rectangle or a graphic changes: the scene's versions of those two kept lists are this cache's
/// own change counter, so a coin leaving the world does not touch it. The handles read absent once
/// their target is gone, whatever the counters say.
struct CatcherCache {
    std::uint64_t scene = 0;  ///< the scene's serial
    std::uint64_t rects = 0;
    std::uint64_t graphics = 0;
    std::vector<Catcher> catchers;
};
CatcherCache gCatchers;

const std::vector<Catcher>& CatchersOf(const Scene& scene) {
    const std::uint64_t rects = scene.ComponentsVersion<RectTransform>(true);
    const std::uint64_t graphicsVersion = scene.ComponentsVersion<Graphic>(true);
    if (gCatchers.scene != scene.Serial() || gCatchers.rects != rects ||
        gCatchers.graphics != graphicsVersion) {
        gCatchers.catchers.clear();
        const std::vector<GameObject*> objects = HierarchyOrder(scene);
        // One look at each component: a scene is mostly objects without a rectangle.
        std::vector<Ref<Graphic>> graphics;
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            RectTransform* rect = nullptr;
            graphics.clear();
            for (const auto& c : (*it)->Components()) {
                if (!c->IsAlive())
                    continue;
                if (rect == nullptr)
                    rect = ComponentCast<RectTransform>(c.get());
                if (Graphic* g = ComponentCast<Graphic>(c.get()))
                    graphics.emplace_back(g);
            }
            if (rect && !graphics.empty())
                gCatchers.catchers.push_back({Ref<GameObject>(*it), Ref<RectTransform>(rect), graphics});
        }
        gCatchers.scene = scene.Serial();
        gCatchers.rects = rects;
        gCatchers.graphics = graphicsVersion;
    }
    return gCatchers.catchers;
}

bool CatchesPointer(RectTransform& rect, const std::vector<Ref<Graphic>>& graphics, const glm::vec2& point) {
    if (!rect.ScreenRectangle().Contains(point))
        return false;
    for (const Ref<Graphic>& ref : graphics) {
        Graphic* g = ref.Get();
        if (g && g->raycastTarget && g->IsActiveAndEnabled())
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
    for (const Catcher& c : CatchersOf(*scene)) {
        GameObject* object = c.object.Get();
        RectTransform* rect = c.rect.Get();
        if (object && rect && object->ActiveInHierarchy() && CatchesPointer(*rect, c.graphics, screenPoint))
            return object;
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
