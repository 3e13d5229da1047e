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
    // The game's name from the first frame, over the fade and the loading bar: a start-up is not a
    // black screen with small print.
    engine::Text* title = ui.Label("GameTitle", canvas, {40, 360}, {1200, 160}, "OFF-ROAD");
    title->alignment = engine::TextAnchor::MiddleCenter;
    title->fontStyle = engine::FontStyle::Bold;
    title->fontSize = 128;
    title->SetColor({0.95f, 0.6f, 0.1f, 1.0f});
    engine::Text* tagline = ui.Label("GameTagline", canvas, {40, 300}, {1200, 60}, "mud, ruts and the clock");
    tagline->alignment = engine::TextAnchor::MiddleCenter;
    tagline->fontSize = 32;

    auto* boot = scene.CreateObject("OpenLoadingScenes")->AddComponent<game::OpenLoadingScenes>();
    boot->FadeBackGround = pieces.fade;
    boot->loading = pieces.loadingPanel;
    boot->loadingBar = pieces.loadingBar;
    boot->text = text;
}

}  // namespace content
