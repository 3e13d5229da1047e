#include "content/boot_scene.h"

#include "content/fade_overlay.h"
#include "engine/ui/text.h"
#include "game/flow/open_loading_scenes.h"

namespace content {

void BuildBootScene(engine::Scene& scene) {
    engine::GameObject* canvas = scene.CreateObject("Canvas");
    FadeLoadPieces pieces = MakeFadeLoadPieces(scene, canvas);
    engine::GameObject* status = scene.CreateObject("StatusText", canvas);
    auto* text = status->AddComponent<engine::Text>();
    text->SetText("Loading");

    auto* boot = scene.CreateObject("OpenLoadingScenes")->AddComponent<game::OpenLoadingScenes>();
    boot->FadeBackGround = pieces.fade;
    boot->loading = pieces.loadingPanel;
    boot->loadingBar = pieces.loadingBar;
    boot->text = text;
}

}  // namespace content
