/*
 * Collects the active children that have a RectTransform, then writes their anchoredPosition from
 * the parent's size, the padding and the spacing. Only a grid also sets the children's size; rows
 * and columns read it. Nothing is kept between calls, so each Rebuild works from the current sizes
 * and child order.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void LayoutGroup::Rebuild() {
    GameObject* owner = GetGameObject();
    auto* self = owner ? owner->GetComponent<RectTransform>() : nullptr;
    if (!self)
        return;
    std::vector<RectTransform*> items;
    for (Transform* child : GetTransform()->Children()) {
        GameObject* o = child->GetGameObject();
        if (!o->ActiveSelf())
            continue;
        if (auto* rect = o->GetComponent<RectTransform>())
            items.push_back(rect);
    }
    const float left = padding.x, right = padding.y, top = padding.z;
    const glm::vec2 area = self->size;
    // Children are placed in the parent's own space: anchoredPosition is relative to this rect.
    switch (arrangement) {
        case Arrangement::Horizontal: {
            float x = left;
            for (RectTransform* item : items) {
                // The position is a bottom-left corner and y points up, so the height comes off to
                // line up the tops: area 100 high, top 10, item 30 high gives y 60.
                item->anchoredPosition = {x, area.y - top - item->size.y};
                x += item->size.x + spacing.x;
            }
            break;
        }
        case Arrangement::Vertical: {
            float y = area.y - top;
            for (RectTransform* item : items) {
                // Here y is the item's top edge, so it drops by the height before it can serve as
                // the position.
                y -= item->size.y;
                item->anchoredPosition = {left, y};
                y -= spacing.y;
            }
            break;
        }
        case Arrangement::Grid: {
            int cols = columns;
            if (cols <= 0) {
                // n columns have only n - 1 gaps, so one gap is added before dividing: width 320
                // without padding, cells 100 and spacing 10 give 330 / 110 = 3.
                float usable = area.x - left - right + spacing.x;
                float step = cellSize.x + spacing.x;
                cols = step > 0.0f ? static_cast<int>(std::floor(usable / step)) : 1;
            }
            // An area narrower than one cell floors to 0 or less, and cols is a divisor below.
            cols = std::max(cols, 1);
            for (size_t i = 0; i < items.size(); ++i) {
                int col = static_cast<int>(i % static_cast<size_t>(cols));
                int row = static_cast<int>(i / static_cast<size_t>(cols));
                items[i]->size = cellSize;
                items[i]->anchoredPosition = {left + col * (cellSize.x + spacing.x),
                                              area.y - top - cellSize.y - row * (cellSize.y + spacing.y)};
            }
            break;
        }
    }
}

}  // namespace engine
