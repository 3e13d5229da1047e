#include "engine/ui/rect_transform.h"

#include "engine/scene/game_object.h"

namespace engine {

RectTransform* RectTransform::ParentRect() const {
    Transform* t = GetTransform();
    for (Transform* p = t ? t->Parent() : nullptr; p; p = p->Parent()) {
        if (auto* rect = p->GetGameObject()->GetComponent<RectTransform>())
            return rect;
    }
    return nullptr;
}

ScreenRect RectTransform::ScreenRectangle() const {
    glm::vec2 origin{0.0f};
    // Iterative so a deep widget tree costs no recursion.
    for (const RectTransform* p = ParentRect(); p; p = p->ParentRect())
        origin += p->anchoredPosition;
    return ScreenRect{origin + anchoredPosition, size};
}

void RectTransform::SetScreenRectangle(const ScreenRect& rect) {
    glm::vec2 origin{0.0f};
    if (const RectTransform* parent = ParentRect())
        origin = parent->ScreenRectangle().position;
    anchoredPosition = rect.position - origin;
    size = rect.size;
}

}  // namespace engine
