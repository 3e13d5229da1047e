#include "engine/ui/draw_order.h"

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {

std::vector<GameObject*> HierarchyOrder(const Scene& scene) {
    std::vector<GameObject*> out;
    std::vector<Transform*> pending;
    const std::vector<GameObject*> roots = scene.RootObjects();
    // A stack of transforms to visit; children pushed in reverse so the first child comes out first.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        pending.push_back((*it)->GetTransform());
    while (!pending.empty()) {
        Transform* t = pending.back();
        pending.pop_back();
        GameObject* o = t->GetGameObject();
        if (!o || !o->IsAlive() || o->IsTemplate())
            continue;
        out.push_back(o);
        const std::vector<Transform*>& children = t->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    }
    return out;
}

}  // namespace engine
