#pragma once

#include <vector>

namespace engine {

class GameObject;
class Scene;

/// The scene's live objects (templates left out) in hierarchy order: each root in creation order,
/// then its children depth first in their order. Widgets are drawn in this order, later over
/// earlier, and the pointer query looks from the last one back, so both agree on what is on top.
std::vector<GameObject*> HierarchyOrder(const Scene& scene);

}  // namespace engine
