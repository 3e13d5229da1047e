#include "engine/ui/rect_transform.h"

#include "engine/scene/game_object.h"
#include "engine/ui/layout_scaler.h"

namespace engine {

RectTransform* RectTransform::ParentRect() const {
    // Asked for every widget every frame; the answer only changes with the structure (parents,
    // components added or destroyed), which moves the epoch before anything is freed.
    if (mParentRectEpoch == GameObject::StructureEpoch()) {
        if (mParentRect.IsNull())
            return nullptr;
        // A kept id is always a rect transform's.
        if (Object* kept = Object::Resolve(mParentRect))
            return static_cast<RectTransform*>(kept);
    }
    RectTransform* found = nullptr;
    Transform* t = GetTransform();
    for (Transform* p = t ? t->Parent() : nullptr; p; p = p->Parent()) {
        if (auto* rect = p->GetGameObject()->GetComponent<RectTransform>()) {
            found = rect;
            break;
        }
    }
    mParentRect = found ? found->Id() : ObjectId{};
    mParentRectEpoch = GameObject::StructureEpoch();
    return found;
}

ScreenRect RectTransform::LayoutRectangle() const {
    glm::vec2 origin{0.0f};
    // Iterative so a deep widget tree costs no recursion.
    for (const RectTransform* p = ParentRect(); p; p = p->ParentRect())
        origin += p->anchoredPosition;
    return ScreenRect{origin + anchoredPosition, size};
}

ScreenRect RectTransform::ScreenRectangle() const {
    return LayoutScaler::ForScreen().ToScreen(LayoutRectangle());
}

void RectTransform::SetScreenRectangle(const ScreenRect& rect) {
    const ScreenRect layout = LayoutScaler::ForScreen().ToLayout(rect);
    glm::vec2 origin{0.0f};
    if (const RectTransform* parent = ParentRect())
        origin = parent->LayoutRectangle().position;
    anchoredPosition = layout.position - origin;
    size = layout.size;
}

}  // namespace engine
