#pragma once

#include "engine/scene/scene.h"
#include "engine/ui/animator.h"
#include "engine/ui/image.h"

namespace content {

/// The screen pieces every fade-and-load owner needs.
struct FadeLoadPieces {
    engine::Animator* fade = nullptr;
    engine::GameObject* loadingPanel = nullptr;  ///< starts inactive
    engine::Image* loadingBar = nullptr;         ///< starts empty
};

/// Makes a full-screen black fade overlay (transparent until "FadeOut" plays) and a loading panel
/// with a bar under the given parent.
FadeLoadPieces MakeFadeLoadPieces(engine::Scene& scene, engine::GameObject* parent = nullptr);

}  // namespace content
