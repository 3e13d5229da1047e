#pragma once

#include <glm/glm.hpp>

#include "engine/scene/component.h"

namespace engine {

/// Places the active children that have a RectTransform inside this object's rectangle, in child
/// order: in a row, in a column (first child at the top), or in a grid of fixed cells filled row
/// by row from the top-left corner. It re-arranges every frame after the updates, and on Rebuild.
class LayoutGroup : public Behaviour {
public:
    enum class Arrangement { Horizontal, Vertical, Grid };

    Arrangement arrangement = Arrangement::Vertical;
    /// Gap between neighbours in pixels (x between columns, y between rows).
    glm::vec2 spacing{0.0f};
    /// Inner margin: left, right, top, bottom.
    glm::vec4 padding{0.0f};
    /// Size of every cell of a grid.
    glm::vec2 cellSize{100.0f, 100.0f};
    /// Columns of a grid; 0 fits as many as the width allows (at least one).
    int columns = 0;

    /// Arranges the children now.
    void Rebuild();
    void Start() override { Rebuild(); }
    void LateUpdate() override { Rebuild(); }
};

}  // namespace engine
