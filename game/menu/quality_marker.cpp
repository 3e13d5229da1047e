/*
 * Polls the engine's quality level each frame and recolours the pictures; a level with no matching
 * picture leaves them all in restColor.
 */
#include "game/menu/quality_marker.h"

#include "engine/render/quality_settings.h"

namespace game {

void QualityMarker::Update() {
    const int level = engine::QualitySettings::GetQualityLevel();
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (engine::Image* image = buttons[i].Get()) {
            image->SetColor(static_cast<int>(i) == level ? activeColor : restColor);
        }
    }
}

}  // namespace game
