#include "content/fade_overlay.h"

namespace content {

FadeLoadPieces MakeFadeLoadPieces(engine::Scene& scene, engine::GameObject* parent) {
    FadeLoadPieces pieces;
    engine::GameObject* overlay = scene.CreateObject("FadeBackGround", parent);
    overlay->AddComponent<engine::Image>()->SetColor({0, 0, 0, 1});
    pieces.fade = overlay->AddComponent<engine::Animator>();
    pieces.fade->blendSeconds = 1.0f;

    pieces.loadingPanel = scene.CreateObject("LoadingPanel", parent);
    pieces.loadingPanel->AddComponent<engine::Image>()->SetColor({0.05f, 0.05f, 0.05f, 1});
    engine::GameObject* bar = scene.CreateObject("LoadingBar", pieces.loadingPanel);
    pieces.loadingBar = bar->AddComponent<engine::Image>();
    pieces.loadingBar->SetColor({0.95f, 0.6f, 0.1f, 1});
    pieces.loadingBar->SetFillAmount(0.0f);
    pieces.loadingPanel->SetActive(false);
    return pieces;
}

}  // namespace content
