/*
 * Builds the black fade overlay and the loading panel that a scene change needs, and returns the
 * three pieces its owner drives. The overlay is made before the panel, and the panel's parts are
 * its children, so switching the panel switches them together.
 */
#include "content/fade_overlay.h"

#include "content/ui_builder.h"
#include "game/flow/fade_load_sequence.h"

namespace content {

namespace {
constexpr glm::vec2 kScreen{1280, 720};
constexpr glm::vec2 kBarPosition{240, 96};
constexpr glm::vec2 kBarSize{800, 24};
}  // namespace

FadeLoadPieces MakeFadeLoadPieces(engine::Scene& scene, engine::GameObject* parent) {
    UiBuilder ui(scene);
    FadeLoadPieces pieces;
    // Clicks go through the overlay until a load fades it out; from then on it catches them.
    engine::Image* overlay = ui.Panel("FadeBackGround", parent, {0, 0}, kScreen, {0, 0, 0, 1}, false);
    pieces.fade = overlay->GetGameObject()->AddComponent<engine::Animator>();
    pieces.fade->blendSeconds = 1.0f;
    // The name comes from the load sequence's header, so the overlay and the code that starts the
    // fade cannot drift apart.
    pieces.fade->opacityParameter = game::kFadeOutParameter;

    pieces.loadingPanel =
        ui.Panel("LoadingPanel", parent, {0, 0}, kScreen, {0.05f, 0.05f, 0.05f, 1})->GetGameObject();
    engine::Text* title = ui.Label("LoadingTitle", pieces.loadingPanel, kBarPosition + glm::vec2(0, 40),
                                   {kBarSize.x, 48}, "LOADING");
    title->alignment = engine::TextAnchor::MiddleCenter;
    title->fontStyle = engine::FontStyle::Bold;
    ui.Panel("LoadingBarBack", pieces.loadingPanel, kBarPosition, kBarSize, {0.2f, 0.2f, 0.2f, 1}, false);
    // Same place and size as the bar's back, so filling it from 0 to 1 covers the back exactly.
    pieces.loadingBar =
        ui.Panel("LoadingBar", pieces.loadingPanel, kBarPosition, kBarSize, {0.95f, 0.6f, 0.1f, 1}, false);
    pieces.loadingBar->SetFillAmount(0.0f);
    pieces.loadingPanel->SetActive(false);
    return pieces;
}

}  // namespace content
