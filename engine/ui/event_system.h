#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/ui/selectable.h"

namespace engine {

class GameObject;
class Selectable;

/// Turns pointer and touch input into widget states and clicks: a press and release over the same
/// selectable is a click. Put one on an object of a scene whose widgets the player presses; it works
/// in its update. The static queries work without one.
class EventSystem : public Behaviour {
public:
    /// Follows the mouse pointer and every touch: hover, press, and a click on release.
    void Update() override;
    /// Releases every pressed and hovered widget.
    void OnDisable() override;

    /// True when the mouse pointer (pointerId -1) or the touch with that finger id is over a
    /// widget that catches the pointer, in the active scene.
    static bool IsPointerOverWidget(int pointerId = -1);
    /// The topmost object at that screen point whose widget catches the pointer, or null. Later
    /// objects are drawn over earlier ones.
    static GameObject* WidgetAt(const glm::vec2& screenPoint);
    /// The topmost selectable at that point, or null (a graphic in front of it hides it).
    static Selectable* SelectableAt(const glm::vec2& screenPoint);

private:
    void Track(int pointerId, const glm::vec2& position, bool down, bool up, bool cancelled);
    struct PointerTrack {
        int pointerId = -1;
        Ref<Selectable> hovered;
        Ref<Selectable> pressed;
    };
    std::vector<PointerTrack> mTracks;
};

}  // namespace engine
