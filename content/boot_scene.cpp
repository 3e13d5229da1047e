/*
 * Builds the fade and loading pieces and a centred status label under one canvas, then wires them
 * into an OpenLoadingScenes component that sits on an object of its own.
 */
#include "content/boot_scene.h"

#include "content/fade_overlay.h"
#include "content/ui_builder.h"
#include "engine/ui/text.h"
#include "game/flow/open_loading_scenes.h"

namespace content {

void BuildBootScene(engine::Scene& scene) {
    UiBuilder ui(scene);
    engine::GameObject* canvas = ui.Rect("Canvas", nullptr, {0, 0}, {1280, 720});
    FadeLoadPieces pieces = MakeFadeLoadPieces(scene, canvas);
    engine::Text* text = ui.Label("StatusText", canvas, {40, 24}, {1200, 40}, "Loading");
    text->alignment = engine::TextAnchor::MiddleCenter;

    // Comes last because its fields take pointers to the pieces built above.
    auto* boot = scene.CreateObject("OpenLoadingScenes")->AddComponent<game::OpenLoadingScenes>();
    boot->FadeBackGround = pieces.fade;
    boot->loading = pieces.loadingPanel;
    boot->loadingBar = pieces.loadingBar;
    boot->text = text;
}

}  // namespace content
