#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/ui/image.h"

namespace game {

/// Marks the settings' quality button of the level in force: its picture wears activeColor, the
/// others restColor. It follows the level every frame, so a choice made anywhere shows.
class QualityMarker : public engine::Behaviour {
public:
    /// The buttons' pictures by quality level (index 0 is the lowest level).
    std::vector<engine::Ref<engine::Image>> buttons;
    glm::vec4 activeColor{0.35f, 0.75f, 0.35f, 1.0f};
    glm::vec4 restColor{0.93f, 0.55f, 0.12f, 1.0f};

    void Update() override;
};

}  // namespace game
